/*
 * Replaces a file in one step. abre() resolves the target and makes a hidden temporary beside it,
 * escribe() streams bytes into it, and confirma() syncs, closes and renames it over the target,
 * then syncs the folder. Calls go abre, then escribe any number of times, then confirma, and each
 * returns false once something failed. Every failure passes through falla(), which closes the
 * descriptor and deletes the temporary. Devices and FIFOs are opened directly. When no suitable
 * temporary can be made, the existing file is buffered and overwritten at confirma().
 */
#include "comun/ArchivoEntero.h"

#include "comun/ErrorDelSistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kelvora {

namespace {

constexpr mode_t kSoloDueno = 0600;
constexpr mode_t kHabitual = 0644;

// The umask can only be read by setting it, so it is set to 0 and the old value is put straight
// back.
mode_t Umask()
{
    const mode_t actual = ::umask(0);
    ::umask(actual);
    return actual;
}

// Every byte, through interrupted and partial writes.
bool EscribeTodo(int descriptor, const char *datos, qsizetype largo, off_t *desde = nullptr)
{
    while (largo > 0) {
        // With desde, pwrite writes at that offset and advances it. Without it, write uses the
        // descriptor's current position.
        const ssize_t escritos = desde ? ::pwrite(descriptor, datos, size_t(largo), *desde)
                                       : ::write(descriptor, datos, size_t(largo));
        if (escritos < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (escritos == 0) {
            errno = ENOSPC;
            return false;
        }
        datos += escritos;
        largo -= escritos;
        if (desde)
            *desde += escritos;
    }
    return true;
}

// The folder's own entry on disk, so that a rename survives a power cut.
void SincronizaCarpeta(const QByteArray &archivo)
{
    const QByteArray carpeta = QFile::encodeName(QFileInfo(QFile::decodeName(archivo)).absolutePath());
    const int descriptor = ::open(carpeta.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace

ArchivoEntero::ArchivoEntero(QString ruta, ModoArchivo modo) : ruta_(std::move(ruta)), modo_(modo) {}

ArchivoEntero::~ArchivoEntero()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    if (!temporal_.isEmpty())
        ::unlink(temporal_.constData());
}

bool ArchivoEntero::falla(int numero)
{
    // Only the first failure sets the message, so later cleanup errors cannot hide the cause.
    if (falla_.isEmpty()) {
        motivo_ = TextoDelSistema(numero);
        falla_ = QStringLiteral("No se pudo escribir %1: %2.").arg(QDir::toNativeSeparators(ruta_), motivo_);
    }
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
    if (!temporal_.isEmpty())
        ::unlink(temporal_.constData());
    temporal_.clear();
    return false;
}

bool ArchivoEntero::abre()
{
    const QFileInfo info(ruta_);
    const QString canonica = info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist yet, so the absolute path is used
    // then. For an existing link it names the file linked to, so that file is replaced rather than
    // the link.
    destino_ = QFile::encodeName(canonica.isEmpty() ? info.absoluteFilePath() : canonica);
    struct stat anterior {};
    const bool existe = ::stat(destino_.constData(), &anterior) == 0;
    if (existe && S_ISDIR(anterior.st_mode))
        return falla(EISDIR);
    if (existe && !S_ISREG(anterior.st_mode)) {
        // A device or a FIFO: there is nothing to replace.
        descriptor_ = ::open(destino_.constData(), O_WRONLY | O_CLOEXEC);
        return descriptor_ >= 0 || falla(errno);
    }
    if (existe && ::access(destino_.constData(), W_OK) != 0)
        return falla(errno);

    // For example, /home/a/datos.ini becomes /home/a/.datos.ini.XXXXXX, in the same folder, so the
    // rename stays on one filesystem. mkostemp replaces the X's with a unique suffix.
    temporal_ = destino_;
    const qsizetype barra = temporal_.lastIndexOf('/');
    temporal_.insert(barra + 1, '.');
    temporal_ += ".XXXXXX";
    descriptor_ = ::mkostemp(temporal_.data(), O_CLOEXEC);
    if (descriptor_ < 0) {
        const int error = errno;
        temporal_.clear();
        // Only an existing ComoElAnterior file refused for permission falls back to writing in
        // place. Privado fails instead.
        if (existe && modo_ == ModoArchivo::ComoElAnterior && (error == EACCES || error == EPERM))
            return enSuLugar();
        return falla(error);
    }
    // For a new ComoElAnterior file, the mode is 0644 less the umask: umask 022 gives 0644, and
    // 077 gives 0600.
    bool dado = true;
    if (modo_ == ModoArchivo::Privado)
        dado = ::fchmod(descriptor_, kSoloDueno) == 0;
    else if (!existe)
        dado = ::fchmod(descriptor_, kHabitual & ~Umask()) == 0;
    else if (::fchown(descriptor_, anterior.st_uid, anterior.st_gid) != 0
             || ::fchmod(descriptor_, anterior.st_mode & 07777) != 0) {
        ::close(descriptor_);
        descriptor_ = -1;
        ::unlink(temporal_.constData());
        temporal_.clear();
        // The old owner or mode could not be given to the temporary, so it is dropped and the
        // existing file, which keeps both, is rewritten in place.
        return enSuLugar();
    }
    return dado || falla(errno);
}

// The existing file itself, written at confirma() from what was kept.
bool ArchivoEntero::enSuLugar()
{
    descriptor_ = ::open(destino_.constData(), O_WRONLY | O_CLOEXEC);
    if (descriptor_ < 0)
        return falla(errno);
    enSuLugar_ = true;
    return true;
}

bool ArchivoEntero::escribe(QByteArrayView datos)
{
    if (descriptor_ < 0)
        return false;
    // In place, the old file is not touched until confirma(), so a failure before then leaves it
    // intact.
    if (enSuLugar_) {
        pendiente_.append(datos);
        return true;
    }
    return EscribeTodo(descriptor_, datos.data(), datos.size()) || falla(errno);
}

bool ArchivoEntero::confirma()
{
    if (descriptor_ < 0)
        return false;
    if (enSuLugar_) {
        // The room first: once it is there the overwriting cannot run out
        // of disk half-way.
        const off_t largo = off_t(pendiente_.size());
        // The length is at least 1 because posix_fallocate rejects zero. It returns its error
        // instead of setting errno. EOPNOTSUPP and EINVAL mean nothing can be reserved, and
        // writing goes ahead anyway.
        if (const int error = ::posix_fallocate(descriptor_, 0, largo > 0 ? largo : 1); error != 0
            && error != EOPNOTSUPP && error != EINVAL)
            return falla(error);
        off_t desde = 0;
        // ftruncate cuts any old tail: 100 old bytes and 60 new leave 60.
        if (!EscribeTodo(descriptor_, pendiente_.constData(), pendiente_.size(), &desde)
            || ::ftruncate(descriptor_, largo) != 0)
            return falla(errno);
    }
    // EINVAL and EROFS mean this descriptor cannot be synced, and that is not treated as a
    // failure.
    if (::fsync(descriptor_) != 0 && errno != EINVAL && errno != EROFS)
        return falla(errno);
    // descriptor_ is cleared before close, so falla() never closes it a second time.
    const int descriptor = std::exchange(descriptor_, -1);
    if (::close(descriptor) != 0 && errno != EINTR)
        return falla(errno);
    if (temporal_.isEmpty())
        return true;
    if (::rename(temporal_.constData(), destino_.constData()) != 0)
        return falla(errno);
    // Cleared so the destructor no longer unlinks that name.
    temporal_.clear();
    SincronizaCarpeta(destino_);
    return true;
}

QString GuardaArchivo(const QString &ruta, const QByteArray &contenido, ModoArchivo modo)
{
    ArchivoEntero archivo(ruta, modo);
    if (archivo.abre() && archivo.escribe(contenido) && archivo.confirma())
        return {};
    return archivo.falla();
}

// Creates nothing and only asks access(), which checks the real user's ids. For example,
// /tmp/x/informe.txt is refused when /tmp/x is not a folder.
QString RevisaDestino(const QString &ruta)
{
    const QFileInfo info(ruta);
    const QString nombre = QDir::toNativeSeparators(ruta);
    if (info.isDir())
        return QStringLiteral("No se puede escribir %1: es una carpeta.").arg(nombre);
    if (info.exists())
        return ::access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK) == 0
                   ? QString()
                   : QStringLiteral("No se puede escribir %1: %2.").arg(nombre, TextoDelSistema(errno));
    const QFileInfo carpeta(info.absolutePath());
    if (!carpeta.isDir())
        return QStringLiteral("No se puede escribir %1: la carpeta %2 no existe.")
            .arg(nombre, QDir::toNativeSeparators(carpeta.filePath()));
    if (::access(QFile::encodeName(carpeta.filePath()).constData(), W_OK) != 0)
        return QStringLiteral("No se puede escribir %1: %2.").arg(nombre, TextoDelSistema(errno));
    return {};
}

} // namespace kelvora
