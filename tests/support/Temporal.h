#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace kelvora {

// A private folder for one test, removed afterwards.
class CarpetaTemporal {
public:
    QString ruta(const QString &nombre) const { return dir_.filePath(nombre); }
    QString ruta() const { return dir_.path(); }
    void escribe(const QString &nombre, const QByteArray &contenido) const;
    QByteArray lee(const QString &nombre) const;

    // Something in place of a file that is not a regular file.
    enum class Especial { Fifo, Carpeta, EnlaceACero };
    void creaEspecial(const QString &nombre, Especial tipo) const;
    // A sparse file: `tamano` bytes on paper, nothing on disk.
    void creaDisperso(const QString &nombre, qint64 tamano) const;

private:
    QTemporaryDir dir_;
};

} // namespace kelvora
