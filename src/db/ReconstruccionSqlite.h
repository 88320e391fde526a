#pragma once

#include <QtGlobal>

namespace kelvora {

class Conexion;
struct Traduccion;

// Carries out on SQLite the ALTER TABLE forms it lacks (ALTER COLUMN,
// ADD CONSTRAINT, DROP CONSTRAINT, CHECK CONSTRAINT) by SQLite's own
// table-rebuild procedure, in one transaction: a new table with the changed
// definition (an altered column with the checks of its new type), the rows
// copied, the old table dropped, the new one renamed (views that use the
// table stay as they are), the indexes and triggers created again. The
// other columns keep their checks, the check of their kind of value in
// today's form. Refuses, as SQL Server did, to alter a column that a key or
// a foreign key uses; a step that fails otherwise is a failure of the
// database (0x8000FFFF), never a tolerated number.
qint64 ReconstruyeTablaSqlite(Conexion &cnn, const Traduccion &t);

} // namespace kelvora
