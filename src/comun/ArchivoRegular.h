#pragma once

#include <QByteArray>
#include <QString>

namespace kelvora {

// The whole content of a file that the program reads in one piece (a data
// file, the settings file). Only a regular file is read, and only up to a
// limit: a folder, a FIFO or a device (also behind a link) is refused before
// anything is read, so that reading neither waits for ever nor grows without
// end.
struct ArchivoLeido {
    enum class Estado { Leido, NoAbre, NoRegular, Excede };
    Estado estado = Estado::NoAbre;
    QByteArray contenido;
    QString motivo; // why it was not read, naming the file; empty when read

    bool leido() const { return estado == Estado::Leido; }
};

ArchivoLeido LeeArchivoRegular(const QString &ruta, qint64 limite);

} // namespace kelvora
