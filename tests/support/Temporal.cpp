#include "support/Temporal.h"

#include <QFile>
#include <stdexcept>

namespace kelvora {

void CarpetaTemporal::escribe(const QString &nombre, const QByteArray &contenido) const
{
    QFile file(ruta(nombre));
    if (!file.open(QIODevice::WriteOnly) || file.write(contenido) != contenido.size())
        throw std::runtime_error("no se pudo escribir " + nombre.toStdString());
}

QByteArray CarpetaTemporal::lee(const QString &nombre) const
{
    QFile file(ruta(nombre));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace kelvora
