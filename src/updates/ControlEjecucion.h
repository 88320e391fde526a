#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kelvora {

struct Contexto;
struct NodoCatalogo;

// Runs one table key through the dispatcher; an error that gets out of it
// is reported through ManejaError and the run goes on.
void Registra(Contexto &ctx, const QString &strTabla);

// Runs the given catalogue tasks one after the other and returns those that
// reported an error.
QList<NodoCatalogo> EjecutaTareas(Contexto &ctx, const QList<NodoCatalogo> &tareas);

// The closing message of a run: "Transaccion Exitosa", or the tasks that
// reported errors.
void InformaFinDeEjecucion(Contexto &ctx, const QList<NodoCatalogo> &conError);

} // namespace kelvora
