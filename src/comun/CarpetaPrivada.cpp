#include "comun/CarpetaPrivada.h"

#include "db/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace kelvora {

namespace {

const QString kArchivoBloqueo = QStringLiteral("en-uso.lock");

Error NoSeCrea(const QString &motivo)
{
    return Error(numero::NoEspecificado, QStringLiteral("no se pudo crear la carpeta temporal: %1").arg(motivo));
}

} // namespace

// The folder is made under a hidden name and locked before it takes the
// name that the cleaning looks for: no cleaning ever meets it unlocked.
CarpetaPrivada::CarpetaPrivada(const QString &prefijo, const QString &quien)
{
    const QString nombre = prefijo + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX");
    QTemporaryDir nueva(QDir::temp().filePath(u'.' + nombre));
    if (!nueva.isValid())
        throw NoSeCrea(nueva.errorString());
    auto bloqueo = std::make_unique<BloqueoArchivo>(nueva.filePath(kArchivoBloqueo));
    if (bloqueo->toma(quien) != BloqueoArchivo::Resultado::Tomado)
        throw NoSeCrea(bloqueo->falla());
    const QString ruta = QDir::temp().filePath(QDir(nueva.path()).dirName().mid(1));
    if (!QDir().rename(nueva.path(), ruta))
        throw NoSeCrea(QStringLiteral("no se pudo renombrar %1").arg(QDir::toNativeSeparators(nueva.path())));
    nueva.setAutoRemove(false);
    ruta_ = ruta;
    bloqueo_ = std::move(bloqueo);
}

// Removed while still locked; the lock goes with it.
CarpetaPrivada::~CarpetaPrivada()
{
    QDir(ruta_).removeRecursively();
}

QString CarpetaPrivada::archivo(const QString &nombre) const
{
    return QDir(ruta_).filePath(nombre);
}

QStringList BorraCarpetasAbandonadas(const QString &prefijo)
{
    QStringList borradas;
    const QFileInfoList carpetas = QDir::temp().entryInfoList({prefijo + u'*'}, QDir::Dirs | QDir::NoSymLinks
                                                                                   | QDir::NoDotAndDotDot);
    for (const QFileInfo &carpeta : carpetas) {
        BloqueoArchivo bloqueo(QDir(carpeta.filePath()).filePath(kArchivoBloqueo));
        if (bloqueo.toma(QStringLiteral("limpieza de carpetas abandonadas")) != BloqueoArchivo::Resultado::Tomado)
            continue;
        if (QDir(carpeta.filePath()).removeRecursively())
            borradas << carpeta.filePath();
    }
    return borradas;
}

} // namespace kelvora
