#pragma once

#include "Instalacion.h"

// The honest ceiling of a run: the fastest careful way to leave the same
// final rows in the real tables (their keys, indexes and checks), in one
// transaction. The tables the run wrote are those whose rows differ between
// the copy "antes" (taken before the run) and "run" (after it). Outside the
// timer their final rows are written to files and a copy of "run" gets them
// back as they were before; then, timed, the engine's own library writes the
// files into it: on SQLite one prepared statement per row (bind, step,
// reset; an upsert on the key where the table held rows), on PostgreSQL COPY
// into the table, or into a staging table then UPDATE ... FROM and
// INSERT ... SELECT. The result must have the same rows as the run left
// (digest of the sorted rows of each table), or it throws. Then the naive
// way, on the same copy put back again: each row a statement of text
// committed by itself, on a sample.
namespace kelvora::banco {

struct Techo {
    double segundos = 0;
    qint64 filas = 0;
    double ingenua = 0;  // the naive way's seconds for every row, from its rate
    QStringList tablas;  // the tables written, in the order written
};

Techo MideTecho(Instalacion &instalacion, const QString &carpeta);

} // namespace kelvora::banco
