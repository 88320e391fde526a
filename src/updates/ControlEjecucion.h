#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kelvora {

struct Contexto;
struct NodoCatalogo;

// Runs one table key through the dispatcher; an error that gets out of it
// is reported through ManejaError and the run goes on.
void Registra(Contexto &ctx, const QString &strTabla);

// Runs the given catalogue tasks one after the other and returns those that
// reported an error. `detener`, when given, is asked after each task whether
// the run stops there. The tasks whose turn never came, because the run
// stopped or the program is ending, go to the report as not run.
QList<NodoCatalogo> EjecutaTareas(Contexto &ctx, const QList<NodoCatalogo> &tareas,
                                  const std::function<bool()> &detener = {});

// The closing message of a run: "Transaccion Exitosa", the tasks that
// reported errors, or how many tasks a stopped run left out; a preview's
// says that nothing was written.
void InformaFinDeEjecucion(Contexto &ctx, const QList<NodoCatalogo> &conError);

} // namespace kelvora
