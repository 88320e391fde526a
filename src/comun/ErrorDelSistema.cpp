#include "comun/ErrorDelSistema.h"

#include <cerrno>
#include <cstring>

namespace kelvora {

namespace {

struct TextoDeNumero {
    int numero;
    const char16_t *texto;
};

// The failures that writing and reading files meet in practice.
const TextoDeNumero kTextos[] = {
    {ENOSPC, u"no hay espacio en el disco"},
    {EDQUOT, u"se agotó la cuota de disco del usuario"},
    {EACCES, u"permiso denegado"},
    {EPERM, u"operación no permitida"},
    {EROFS, u"el sistema de archivos es de solo lectura"},
    {ENOENT, u"no existe el archivo o la carpeta"},
    {ENOTDIR, u"una parte de la ruta no es una carpeta"},
    {EISDIR, u"es una carpeta"},
    {EEXIST, u"ya existe"},
    {ENOTEMPTY, u"la carpeta no está vacía"},
    {EIO, u"error de lectura o escritura en el disco"},
    {EFBIG, u"el archivo es demasiado grande"},
    {ENAMETOOLONG, u"el nombre es demasiado largo"},
    {ELOOP, u"demasiados enlaces simbólicos en la ruta"},
    {EMFILE, u"el proceso tiene demasiados archivos abiertos"},
    {ENFILE, u"el sistema tiene demasiados archivos abiertos"},
    {EBUSY, u"el recurso está ocupado"},
    {ETXTBSY, u"el archivo está en uso"},
    {EXDEV, u"no se puede mover entre sistemas de archivos distintos"},
    {EINVAL, u"argumento no válido"},
    {ENXIO, u"no existe el dispositivo"},
    {ENODEV, u"no existe el dispositivo"},
    {EAGAIN, u"el recurso no está disponible por ahora"},
};

} // namespace

QString TextoDelSistema(int numero)
{
    for (const TextoDeNumero &t : kTextos)
        if (t.numero == numero)
            return QString::fromUtf16(t.texto);
    return QStringLiteral("error del sistema %1 (%2)").arg(numero).arg(QString::fromLocal8Bit(std::strerror(numero)));
}

} // namespace kelvora
