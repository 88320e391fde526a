#pragma once

#include <QStringList>

namespace kelvora {

struct Contexto;

// Runs the work of one table key: its status text, its routines, the full
// bar. An unknown key runs nothing. Errors follow the dispatcher's policy.
void EjecutaActualizacion(Contexto &ctx, const QString &strTabla);

// The table keys the dispatcher knows, in table order.
QStringList ClavesDelDespachador();

} // namespace kelvora
