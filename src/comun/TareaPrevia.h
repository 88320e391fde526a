#pragma once

#include <QString>

namespace kelvora {

// Tasks that need what another task makes first: the columns and tables
// that "Actualizar Estructura" adds to a database made from the family
// schema, and the tasks that use them.

// The advice for an error that says such a column or table is missing
// ("No se encontró el campo Nombre125_Dx en Diagnostico", or the engine's own
// words): which task to run first. Empty for any other error.
QString TareaPreviaDelError(const QString &descripcion);

// The advice for the task `clave` when the tasks run before it in the same
// run or check (`anteriores`) do not include the task it needs; empty when
// it needs none or it runs before.
QString TareaPreviaDeLaClave(const QString &clave, const QStringList &anteriores);

} // namespace kelvora
