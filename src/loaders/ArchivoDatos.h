#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace kelvora {

struct Contexto;

// The largest data file read: the shipped files are a few megabytes.
constexpr qint64 kLimiteArchivoDatos = qint64(1) << 30;

// The path of a data file: the program's folder, Archivos, the file's name.
QString RutaArchivoDatos(const Contexto &ctx, const QString &nombre);
QString RutaArchivoDatos(const QString &carpetaAplicacion, const QString &nombre);

// The lines of a file read in one encoding: how many, and the numbers of
// the first few.
struct LineasCodificadas {
    qint64 cuantas = 0;
    QList<qint64> primeras{};
};

// The lines of a data file, decoded line by line: a line that is valid
// UTF-8 as UTF-8, any other as Windows-1252 (a byte-order mark is dropped).
// A file in one encoding is so read whole; a file that mixes lines of both
// is told to `aviso`, naming the lines decoded unlike the rest of the file.
// CR LF and a lone CR end a line; a lone LF ends one only in a file without
// any CR (a file saved with Unix line ends), elsewhere it stays inside its
// line. A last line without an end is read too. A missing file fails with
// run-time error 53, and so does anything that is not a regular file or is
// larger than kLimiteArchivoDatos, with a text that says why.
class ArchivoDatos {
public:
    explicit ArchivoDatos(const QString &ruta, const std::function<void(const QString &)> &aviso = {});

    bool fin() const { return siguiente_ >= bytes_.size(); }
    QString leeLinea();
    qint64 bytes() const { return tamano_; }
    // The lines read as UTF-8 and those read as Windows-1252; lines of plain
    // ASCII count in neither. Counted over the whole file.
    struct Codificaciones {
        LineasCodificadas utf8, windows1252;
    };
    Codificaciones codificaciones() const;

private:
    // The bytes of the line that starts at `desde`, without its end;
    // `desde` moves to the start of the next line.
    QByteArrayView linea(qsizetype &desde) const;
    void avisaMezcla(const QString &ruta, const std::function<void(const QString &)> &aviso) const;

    QByteArray bytes_;
    bool finEnLf_ = false; // the file holds no CR
    qsizetype siguiente_ = 0;
    qint64 tamano_ = 0;
};

// Splits a line into `campos` fields at a separator of one or two
// characters: each field runs from after the previous separator to the next
// one; the last may end at the end of the line, or take the whole rest of it
// (`restoDeLinea`). A line with too few separators fails with run-time
// error 5 (a field length below zero), and so does a line that holds a NUL
// character. Fields are not cleaned here.
QStringList DivideCampos(const QString &linea, const QString &separador, int campos, bool restoDeLinea);

// Blanks at both ends removed (spaces only, as the original Trim).
QString SinBlancos(const QString &texto);
// Every apostrophe and double quote replaced by a blank.
QString SinComillas(QString linea);
// Capital letters as the Windows-1252 code page has them: a character whose
// capital is not one character of that code page stays as it is ("ß", "µ").
QString Mayusculas(const QString &texto);

} // namespace kelvora
