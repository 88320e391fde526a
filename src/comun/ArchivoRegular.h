#pragma once

#include <QByteArray>
#include <QFile>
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

// Opens a regular file no larger than the limit for reading in pieces, with
// the same refusals; the state is Leido when `archivo` is open. Whoever reads
// it keeps to the limit, since the file may grow after the opening.
ArchivoLeido AbreArchivoRegular(const QString &ruta, qint64 limite, QFile &archivo);
// The refusal of a file found larger than the limit while it was read.
ArchivoLeido ExcedeAlLeer(const QString &ruta, qint64 limite);

} // namespace kelvora
