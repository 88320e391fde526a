#pragma once

#include "comun/Caracteres.h"
#include "db/Error.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kelvora {

struct Contexto;

// The largest data file read: the shipped files are a few megabytes.
constexpr qint64 kLimiteArchivoDatos = qint64(1) << 30;

// The path of a data file: the program's folder, Archivos, the file's name.
QString RutaArchivoDatos(const Contexto &ctx, const QString &nombre);
QString RutaArchivoDatos(const QString &carpetaAplicacion, const QString &nombre);

// The longest line read as a record, in bytes without its end: far above
// any real record, so that one huge line cannot hold the memory.
constexpr qsizetype kLargoMaximoLinea = qsizetype(1) << 20;

// The lines of a file read in one encoding: how many, and the numbers of
// the first few.
struct LineasCodificadas {
    qint64 cuantas = 0;
    QList<qint64> primeras{};
};

// The lines of a data file, read as a stream in blocks and decoded line by
// line: a line that is valid UTF-8 as UTF-8, any other as Windows-1252 (a
// byte-order mark is dropped). A file in one encoding is so read whole; a
// file that mixes lines of both is told to `aviso` before its first line is
// read, naming the lines decoded unlike the rest of the file. CR LF and a
// lone CR end a line; a lone LF ends one only in a file without any CR (a
// file saved with Unix line ends), elsewhere it stays inside its line. A
// last line without an end is read too. Whether the file holds a CR, and the
// notice, come from passes over the file before its lines are read, each in
// blocks, so memory does not grow with the file. A line longer than
// kLargoMaximoLinea is not kept: it reads as empty and `excedida` tells so.
// A missing file fails with run-time error 53, and so does anything that is
// not a regular file or is larger than kLimiteArchivoDatos (also when it
// grows past it while read), with a text that says why.
class ArchivoDatos {
public:
    explicit ArchivoDatos(const QString &ruta, const std::function<void(const QString &)> &aviso = {});

    bool fin();
    QString leeLinea();
    // Whether the line just read was longer than kLargoMaximoLinea.
    bool excedida() const { return excedida_; }
    qint64 bytes() const { return tamano_; }
    // The lines read as UTF-8 and those read as Windows-1252; lines of plain
    // ASCII count in neither. Counted over the whole file, in a pass of its
    // own that leaves the reading where it was.
    struct Codificaciones {
        LineasCodificadas utf8, windows1252;
    };
    Codificaciones codificaciones();

private:
    // The lines of the open file from where it stands, read in blocks.
    class Lector {
    public:
        Lector(QFile &archivo, const QString &ruta, bool finEnLf);
        bool fin();
        // The bytes of the next line without its end, valid until the next
        // call; empty, with `excedida` set, for a line longer than
        // kLargoMaximoLinea.
        QByteArrayView linea(bool &excedida);

    private:
        bool hayBytes();
        void saltaLfPendiente();

        QFile &archivo_;
        QString ruta_;
        bool finEnLf_; // the file holds no CR
        QByteArray bloque_;
        qsizetype posicion_ = 0;
        QByteArray partida_; // a line that runs over more than one block
        bool lfPendiente_ = false; // the last line ended at a CR: an LF right after it belongs to it
        qint64 leidos_ = 0;
    };

    Codificaciones clasifica();
    void avisaMezcla(const QString &ruta, const std::function<void(const QString &)> &aviso);

    QString ruta_;
    QFile archivo_;
    bool finEnLf_ = false;
    std::optional<Lector> lector_;
    std::optional<Codificaciones> codificaciones_;
    bool excedida_ = false;
    qint64 tamano_ = 0;
};

// The error of a line longer than kLargoMaximoLinea, at its number in the
// data file: a malformed line, refused as one with too few separators.
Error LineaDemasiadoLarga(const QString &archivo, qint64 numero);

// Splits a line into `campos` fields at a separator of one or two
// characters: each field runs from after the previous separator to the next
// one; the last may end at the end of the line, or take the whole rest of it
// (`restoDeLinea`). A line with too few separators fails with run-time
// error 5 (a field length below zero), and so does a line that holds a NUL
// character. Fields are not cleaned here.
QStringList DivideCampos(const QString &linea, const QString &separador, int campos, bool restoDeLinea);

// Every apostrophe and double quote replaced by a blank.
QString SinComillas(QString linea);
// Capital letters as the Windows-1252 code page has them: a character whose
// capital is not one character of that code page stays as it is ("ß", "µ").
QString Mayusculas(const QString &texto);

} // namespace kelvora
