/*
 * Writes the statement log through a raw descriptor. anota() passes each line through SinClaves,
 * encodes it as UTF-8 and adds a newline. Before abre() the result is kept in pendiente_, and
 * after it the result goes straight to escribe(). abre() then writes everything kept so far. The
 * first failed open or write sets falla_ and closes the descriptor. From then on, fallo() makes
 * abre() and anota() return false before doing anything.
 */
#include "comun/ArchivoBitacora.h"

#include "comun/ErrorDelSistema.h"
#include "db/SinClaves.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kelvora {

ArchivoBitacora::~ArchivoBitacora()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

bool ArchivoBitacora::abre()
{
    if (fallo())
        return false;
    descriptor_ = ::open(QFile::encodeName(ruta_).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor_ < 0) {
        falla_ = QStringLiteral("No se pudo escribir el registro de sentencias %1: %2.")
                     .arg(QDir::toNativeSeparators(ruta_), TextoDelSistema(errno));
        return false;
    }
    // A log left by an older run may have been readable by others.
    struct stat datos {};
    // The 0600 given to open() applies only when the file is created, so an existing one is
    // narrowed here, and only if it is a regular file owned by the effective user.
    if (::fstat(descriptor_, &datos) == 0 && S_ISREG(datos.st_mode) && datos.st_uid == ::geteuid())
        ::fchmod(descriptor_, 0600);
    // std::exchange empties pendiente_, so the kept lines are written exactly once.
    return escribe(std::exchange(pendiente_, {}));
}

bool ArchivoBitacora::anota(const QString &linea)
{
    if (fallo())
        return false;
    const QByteArray datos = SinClaves(linea).toUtf8() + '\n';
    if (descriptor_ < 0) {
        pendiente_ += datos;
        return true;
    }
    return escribe(datos);
}

bool ArchivoBitacora::escribe(const QByteArray &datos)
{
    const char *resto = datos.constData();
    qsizetype largo = datos.size();
    while (largo > 0) {
        const ssize_t escritos = ::write(descriptor_, resto, size_t(largo));
        if (escritos > 0) {
            resto += escritos;
            largo -= escritos;
            continue;
        }
        // EINTR is retried. A zero-byte write counts as a full disk (ENOSPC) so the loop cannot
        // spin.
        if (escritos < 0 && errno == EINTR)
            continue;
        falla_ = QStringLiteral("No se pudo escribir el registro de sentencias %1: %2.")
                     .arg(QDir::toNativeSeparators(ruta_), TextoDelSistema(escritos < 0 ? errno : ENOSPC));
        ::close(descriptor_);
        descriptor_ = -1;
        return false;
    }
    return true;
}

} // namespace kelvora
