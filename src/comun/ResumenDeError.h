#pragma once

#include <QString>
#include <QtGlobal>

namespace kelvora {

// Where an error happened: the task's caption path (empty outside a task),
// the data file and its line (0 outside the lines).
struct LugarDeError {
    QString tarea;
    QString archivo;
    qint64 linea = 0;
};

// The first line of the error question, in plain Spanish: where it happened,
// the table when the engine's text names it, what was refused (duplicate
// key, value too long, not a number, missing reference, database locked...)
// with the column and the value when the text names them, or the data file
// that could not be read. The number and the engine's own text come after it.
QString ResumenDeError(qint32 numero, const QString &descripcion, const LugarDeError &lugar);

} // namespace kelvora
