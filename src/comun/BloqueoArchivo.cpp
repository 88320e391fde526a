#include "comun/BloqueoArchivo.h"

#include "comun/ErrorDelSistema.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QLockFile>
#endif

namespace kelvora {

#ifdef Q_OS_UNIX

namespace {

// Removes what stands in the lock file's place and is no lock file.
bool QuitaLoQueEstorba(const QByteArray &ruta)
{
    struct stat datos {};
    if (::lstat(ruta.constData(), &datos) != 0)
        return errno == ENOENT;
    return S_ISDIR(datos.st_mode) ? ::rmdir(ruta.constData()) == 0 : ::unlink(ruta.constData()) == 0;
}

} // namespace

BloqueoArchivo::Resultado BloqueoArchivo::toma(const QString &quien)
{
    const QByteArray ruta = QFile::encodeName(ruta_);
    // A few rounds: the file may be removed by its holder between our open
    // and our lock, or be something that must be cleared first.
    for (int vuelta = 0; vuelta < 5; ++vuelta) {
        // Never through a link, never waiting on a FIFO.
        const int descriptor =
            ::open(ruta.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (descriptor < 0) {
            const int error = errno;
            if ((error == EISDIR || error == ELOOP) && QuitaLoQueEstorba(ruta))
                continue;
            falla_ = TextoDelSistema(error);
            return Resultado::Imposible;
        }
        struct stat abierto {};
        if (::fstat(descriptor, &abierto) != 0 || !S_ISREG(abierto.st_mode)) {
            ::close(descriptor);
            if (QuitaLoQueEstorba(ruta))
                continue;
            falla_ = QStringLiteral("no es un archivo común y no se puede quitar");
            return Resultado::Imposible;
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error != EWOULDBLOCK) {
                ::close(descriptor);
                falla_ = TextoDelSistema(error);
                return Resultado::Imposible;
            }
            QFile archivo;
            if (archivo.open(descriptor, QIODevice::ReadOnly))
                ocupante_ = QString::fromUtf8(archivo.read(4096)).simplified();
            archivo.close();
            ::close(descriptor);
            return Resultado::Ocupado;
        }
        // The holder that released it may have removed the file meanwhile:
        // the lock counts only on the file that the name still gives.
        struct stat actual {};
        if (::stat(ruta.constData(), &actual) != 0 || actual.st_ino != abierto.st_ino
            || actual.st_dev != abierto.st_dev) {
            ::close(descriptor);
            continue;
        }
        const QByteArray texto = quien.toUtf8() + '\n';
        if (::ftruncate(descriptor, 0) != 0 || ::pwrite(descriptor, texto.constData(), size_t(texto.size()), 0) < 0) {
            falla_ = TextoDelSistema(errno);
            ::close(descriptor);
            return Resultado::Imposible;
        }
        descriptor_ = descriptor;
        return Resultado::Tomado;
    }
    falla_ = QStringLiteral("el archivo cambió una y otra vez mientras se tomaba");
    return Resultado::Imposible;
}

BloqueoArchivo::~BloqueoArchivo()
{
    if (descriptor_ < 0)
        return;
    // Removed while still held, so that nobody takes a file on its way out.
    ::unlink(QFile::encodeName(ruta_).constData());
    ::close(descriptor_);
}

#else

BloqueoArchivo::Resultado BloqueoArchivo::toma(const QString &quien)
{
    archivo_ = std::make_unique<QLockFile>(ruta_);
    archivo_->setStaleLockTime(0);
    if (archivo_->tryLock(0))
        return Resultado::Tomado;
    if (archivo_->error() != QLockFile::LockFailedError) {
        falla_ = QStringLiteral("no se puede crear");
        archivo_.reset();
        return Resultado::Imposible;
    }
    qint64 pid = 0;
    QString equipo, programa;
    if (archivo_->getLockInfo(&pid, &equipo, &programa))
        ocupante_ = QStringLiteral("%1 en %2, proceso %3").arg(programa, equipo).arg(pid);
    archivo_.reset();
    Q_UNUSED(quien);
    return Resultado::Ocupado;
}

BloqueoArchivo::~BloqueoArchivo() = default;

#endif

} // namespace kelvora
