#pragma once

#include <QList>
#include <QStringList>

namespace kelvora {

struct Contexto;
struct DescripcionArchivo;

// Runs the work of one table key: its status text, its routines, the full
// bar. An unknown key runs nothing. Errors follow the dispatcher's policy.
void EjecutaActualizacion(Contexto &ctx, const QString &strTabla);

// The data files that the routines of a key read, as they read them, in
// their order; none for a key whose routines read no data file.
QList<DescripcionArchivo> ArchivosDeLaClave(const QString &strTabla);

// The table keys the dispatcher knows, in table order.
QStringList ClavesDelDespachador();

} // namespace kelvora
