#include "comun/ArchivoRegular.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kelvora {

namespace {

ArchivoLeido Falla(ArchivoLeido::Estado estado, const QString &motivo)
{
    return {estado, {}, motivo};
}

ArchivoLeido NoRegular(const QString &ruta)
{
    return Falla(ArchivoLeido::Estado::NoRegular,
                 QStringLiteral("%1 no es un archivo común (es una carpeta, una tubería o un dispositivo); no se lee.")
                     .arg(QDir::toNativeSeparators(ruta)));
}

ArchivoLeido Excede(const QString &ruta, qint64 tamano, qint64 limite)
{
    const QString medida = tamano < 0 ? QStringLiteral("más de %1 bytes").arg(limite)
                                      : QStringLiteral("%1 bytes").arg(tamano);
    return Falla(ArchivoLeido::Estado::Excede,
                 QStringLiteral("%1 mide %2, más que el límite de %3 bytes; no se lee.")
                     .arg(QDir::toNativeSeparators(ruta), medida)
                     .arg(limite));
}

} // namespace

ArchivoLeido AbreArchivoRegular(const QString &ruta, qint64 limite, QFile &archivo)
{
#ifdef Q_OS_UNIX
    // Opened without waiting, so that a FIFO without a writer does not hold
    // the open; its kind is then taken from the open descriptor itself, so
    // nothing can be swapped in between the test and the read.
    const int descriptor = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return Falla(ArchivoLeido::Estado::NoAbre, QStringLiteral("No se pudo abrir %1.").arg(ruta));
    struct stat datos {};
    if (::fstat(descriptor, &datos) != 0 || !S_ISREG(datos.st_mode)) {
        ::close(descriptor);
        return NoRegular(ruta);
    }
    if (datos.st_size > limite) {
        ::close(descriptor);
        return Excede(ruta, datos.st_size, limite);
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    if (!archivo.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return Falla(ArchivoLeido::Estado::NoAbre, QStringLiteral("No se pudo abrir %1.").arg(ruta));
    }
#else
    const QFileInfo info(ruta);
    if (info.exists() && !info.isFile())
        return NoRegular(ruta);
    if (info.size() > limite)
        return Excede(ruta, info.size(), limite);
    archivo.setFileName(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return Falla(ArchivoLeido::Estado::NoAbre, QStringLiteral("No se pudo abrir %1.").arg(ruta));
#endif
    return {ArchivoLeido::Estado::Leido, {}, {}};
}

ArchivoLeido ExcedeAlLeer(const QString &ruta, qint64 limite)
{
    return Excede(ruta, -1, limite);
}

ArchivoLeido LeeArchivoRegular(const QString &ruta, qint64 limite)
{
    QFile archivo;
    if (ArchivoLeido abierto = AbreArchivoRegular(ruta, limite, archivo); !abierto.leido())
        return abierto;
    // Read in pieces: a file that grows while it is read still stops at the
    // limit.
    QByteArray contenido;
    contenido.reserve(qsizetype(archivo.size()));
    char bloque[65536];
    for (qint64 leidos; (leidos = archivo.read(bloque, sizeof bloque)) != 0;) {
        if (leidos < 0)
            return Falla(ArchivoLeido::Estado::NoAbre,
                         QStringLiteral("No se pudo leer %1: %2.").arg(ruta, archivo.errorString()));
        if (contenido.size() + leidos > limite)
            return Excede(ruta, -1, limite);
        contenido.append(bloque, qsizetype(leidos));
    }
    return {ArchivoLeido::Estado::Leido, std::move(contenido), {}};
}

} // namespace kelvora
