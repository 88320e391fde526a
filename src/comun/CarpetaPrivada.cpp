#include "comun/CarpetaPrivada.h"

#include "comun/ErrorDelSistema.h"
#include "db/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// Why the folder is not this account's alone; empty when it is: a folder,
// not a link, owned by this account and closed to everybody else.
QString NoEsPrivada(const QString &carpeta)
{
    struct stat datos {};
    if (::lstat(QFile::encodeName(carpeta).constData(), &datos) != 0)
        return TextoDelSistema(errno);
    if (!S_ISDIR(datos.st_mode))
        return QStringLiteral("no es una carpeta");
    if (datos.st_uid != ::geteuid())
        return QStringLiteral("es de otra cuenta");
    if ((datos.st_mode & 077) != 0)
        return QStringLiteral("otras cuentas pueden entrar en ella");
    return {};
}

// The user's own folder, made 0700 when missing and closed to the others
// when it is the user's and open.
QString HazPropia(const QString &carpeta)
{
    const QByteArray ruta = QFile::encodeName(carpeta);
    QDir().mkpath(QFileInfo(carpeta).absolutePath());
    if (::mkdir(ruta.constData(), 0700) != 0 && errno != EEXIST)
        return TextoDelSistema(errno);
    struct stat datos {};
    if (::lstat(ruta.constData(), &datos) == 0 && S_ISDIR(datos.st_mode) && datos.st_uid == ::geteuid()
        && (datos.st_mode & 077) != 0)
        ::chmod(ruta.constData(), 0700);
    return NoEsPrivada(carpeta);
}

} // namespace

QString CarpetaDelUsuario(QString &motivo)
{
    QStringList rechazos;
    if (const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR"); !runtime.isEmpty()) {
        const QString falla = NoEsPrivada(runtime);
        if (falla.isEmpty())
            return runtime;
        rechazos << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(runtime), falla);
    }
    // The temporary folder's is made first (a run can be given a folder of
    // its own through TMPDIR); one that another account made there in its
    // place is passed over for the user's cache folder.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    for (const QString &carpeta :
         {QDir::temp().filePath(QStringLiteral("kelvora-%1").arg(::geteuid())),
          cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("kelvora"))}) {
        if (carpeta.isEmpty())
            continue;
        const QString falla = HazPropia(carpeta);
        if (falla.isEmpty())
            return carpeta;
        rechazos << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(carpeta), falla);
    }
    motivo = QStringLiteral("ninguna carpeta privada del usuario sirve (%1)").arg(rechazos.join(QStringLiteral("; ")));
    return {};
}

} // namespace kelvora
