#include "comun/CarpetaPrivada.h"

#include "db/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>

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

namespace {

// A hidden folder is left by a process killed before it locked the folder:
// taken only once the process named in it is gone.
bool ProcesoVivo(const QString &nombre, const QString &prefijo)
{
    bool numero = false;
    const qint64 pid = nombre.mid(prefijo.size() + 1).section(u'-', 0, 0).toLongLong(&numero);
    return numero && pid > 0 && (kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

QStringList BorraCarpetasAbandonadas(const QString &prefijo)
{
    QStringList borradas;
    const QFileInfoList carpetas =
        QDir::temp().entryInfoList({prefijo + u'*', u'.' + prefijo + u'*'},
                                   QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &carpeta : carpetas) {
        if (carpeta.fileName().startsWith(u'.') && ProcesoVivo(carpeta.fileName(), prefijo))
            continue;
        BloqueoArchivo bloqueo(QDir(carpeta.filePath()).filePath(kArchivoBloqueo));
        if (bloqueo.toma(QStringLiteral("limpieza de carpetas abandonadas")) != BloqueoArchivo::Resultado::Tomado)
            continue;
        if (QDir(carpeta.filePath()).removeRecursively())
            borradas << carpeta.filePath();
    }
    return borradas;
}

} // namespace kelvora
