#pragma once

#include "loaders/maquinaria/DescripcionArchivo.h"

#include <QHash>

namespace kelvora {

// A fault of one line of a data file, found without the database, that
// would make the line fail or load otherwise than it reads.
struct Problema {
    enum class Tipo {
        Separadores,   // fewer separators than the fields need: the loader's error 5
        Numero,        // a field written as a number that is not one
        Fecha,         // a date that the day/month/year conversion refuses
        Largo,         // a value longer than the column it goes to
        Rango,         // a number beyond the range of the numeric column it goes to
        ClaveRepetida, // a key that a member inserting without a test meets again
        LineaLarga,    // a line longer than the longest record read: the loader's error 5
    };
    Tipo tipo;
    qint64 linea = 0;
    QString campo{};
    QString valor{};
    QString columna{};   // Largo, Rango: "Table.Column"
    int ancho = 0;       // Largo: the column's width
    qint64 anterior = 0; // ClaveRepetida: the line that brought the key first
    QString detalle{};   // Separadores: the loader's error text; Rango: the column's range
};

// What the check found in one data file.
struct RevisionArchivo {
    QString archivo{};
    QString ruta{};
    bool encontrado = false;
    QString motivo{};       // set when the file could not be read: why
    QString codificacion{}; // "ASCII", "UTF-8", "Windows-1252" or "UTF-8 y Windows-1252"
    QString mezcla{};       // for a file of both: the loader's notice, which names the lines
    qint64 lineas = 0;
    qint64 saltadas = 0;    // lines blank after trimming that the loader skips
    // The first kGuardados problems of each kind, in the order found; the
    // rest are only counted, so a file of bad lines does not hold them all.
    static constexpr int kGuardados = 20;
    QList<Problema> problemas{};
    QHash<Problema::Tipo, qint64> cuantos{}; // every problem found, by kind

    void anota(Problema problema);
    qint64 totalProblemas() const;
    bool apto() const { return motivo.isEmpty() && cuantos.isEmpty(); }
};

// Reads a data file of the program's folder as its loader reads it (the same
// decoding, line ends, splitting and clean-up) and checks every line against
// the member's statements, the family schema and the member's own schema
// statements: the separators, the values written as numbers or converted as
// day/month/year dates, the widths of the text columns the values go to, the
// ranges of the numeric columns they go to (a number written bare into an
// integer column cut toward zero first, as the load does) and,
// for a member that inserts without testing the key, the repeated keys.
RevisionArchivo RevisaArchivo(const QString &carpetaAplicacion, const DescripcionArchivo &descripcion);

} // namespace kelvora
