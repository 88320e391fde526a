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

private:
    QTemporaryDir dir_;
};

} // namespace kelvora
