/*
 * CarpetaTemporal helpers that write, read and create entries at the paths given by ruta: plain
 * files, a named pipe, a folder, a symbolic link and sparse files. Each creation throws
 * std::runtime_error naming the entry when it fails, while reading returns empty bytes when the
 * file cannot be opened.
 */
#include "support/Temporal.h"

#include <QDir>
#include <QFile>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvora {

void CarpetaTemporal::escribe(const QString &nombre, const QByteArray &contenido) const
{
    QFile file(ruta(nombre));
    // A short write counts as a failure, as does an open that fails.
    if (!file.open(QIODevice::WriteOnly) || file.write(contenido) != contenido.size())
        throw std::runtime_error("no se pudo escribir " + nombre.toStdString());
}

QByteArray CarpetaTemporal::lee(const QString &nombre) const
{
    QFile file(ruta(nombre));
    // A missing file and an empty one both give empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void CarpetaTemporal::creaEspecial(const QString &nombre, Especial tipo) const
{
    // encodeName gives the path in the file system's local encoding for the POSIX calls.
    const QByteArray destino = QFile::encodeName(ruta(nombre));
    // Fifo makes a named pipe readable and writable by the owner only, Carpeta makes a folder, and
    // any other kind makes a symbolic link to /dev/zero.
    const bool hecho = tipo == Especial::Fifo      ? ::mkfifo(destino.constData(), 0600) == 0
                       : tipo == Especial::Carpeta ? QDir().mkdir(ruta(nombre))
                                                   : ::symlink("/dev/zero", destino.constData()) == 0;
    if (!hecho)
        throw std::runtime_error("no se pudo crear " + nombre.toStdString());
}

void CarpetaTemporal::creaDisperso(const QString &nombre, qint64 tamano) const
{
    QFile file(ruta(nombre));
    // resize extends the file to tamano bytes without writing data.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(tamano))
        throw std::runtime_error("no se pudo crear " + nombre.toStdString());
}

} // namespace kelvora
