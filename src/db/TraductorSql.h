#pragma once

#include "db/Error.h"

#include <QList>
#include <QString>

namespace kelvora {

// What one statement written in SQL Server's dialect becomes on SQLite or
// PostgreSQL: a text to send, or, for the table changes that SQLite cannot
// make with ALTER TABLE, a rebuild of the table.
struct Traduccion {
    enum class Forma {
        Texto,
        AlteraColumna,      // nombre: the column; definicion: its new type and null-ness
        AgregaRestriccion,  // nombre: the constraint; definicion: "CONSTRAINT name ..."
        QuitaRestriccion,   // nombre: the constraint
        VerificaRestriccion // nombre: the constraint, which must exist
    };
    Forma forma = Forma::Texto;
    QString texto; // the statement to send; for the SQLite forms, a readable summary
    QString tabla;
    QString nombre;
    QString definicion;
    // A schema statement: a refusal because of the data (a foreign key that
    // rows violate, a type the values do not fit) is a rejected command.
    bool esDefinicion = false;
    // The bound values (by position among the ? markers, from 0) that the
    // statement converts as day/month/year dates: on SQLite the text carries
    // a bare marker there, and the value is bound converted by
    // FechaConvertidaSqlite.
    QList<int> fechasEnlazadas;
};

// Motor::SQLite or Motor::PostgreSQL; other engines take the text unchanged.
Traduccion TraduceSql(const QString &sql, Motor motor);

// The statement rewritten into the Access (Jet) dialect, for the shapes that
// the loaders and migrations send through AdaptaSQL.
QString TraduceSqlAccess(const QString &sql);

// A column definition ("name type ...") with the named checks by which a
// SQLite table refuses, as SQL Server and PostgreSQL do, a text longer than
// a char or varchar width (CONSTRAINT kelvora_ancho_<column>), a value that
// is not a number or not a date in a numeric or date column
// (CONSTRAINT kelvora_tipo_<column>) and a number beyond the range of its
// integer, numeric(p, s) or bit column (CONSTRAINT kelvora_rango_<column>).
// CREATE TABLE and ADD column get them from the SQLite dialect; the table
// rebuild, for an altered column.
QString ColumnaConVerificacionesSqlite(const QString &columna);

// A column definition kept by a SQLite table rebuild: its check of the kind
// of value rewritten in today's form, which accepts the same values at less
// cost; its other checks as they were, so rows stored before stay valid.
QString ColumnaConVerificacionVigenteSqlite(const QString &columna);

// Name under which an index of a table lives: the index namespace of both
// engines is shared with tables, that of SQL Server belongs to the table.
QString NombreIndice(const QString &tabla, const QString &indice);

} // namespace kelvora
