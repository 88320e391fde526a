/*
 * Runs a chosen list of catalogue tasks through the dispatcher, one at a time, and then turns the
 * outcome into a closing message. Registra catches and reports each task's Error, so a failing
 * task does not end the loop. A task counts as failed when the count of reported errors changed
 * while it ran. Tasks left over after a stop or a FinPrograma are written to the report as not
 * run, and InformaFinDeEjecucion reads that report back to count them.
 */
#include "updates/ControlEjecucion.h"

#include "comun/Contexto.h"
#include "comun/FinPrograma.h"
#include "updates/Catalogo.h"
#include "updates/Despachador.h"

namespace kelvora {

void Registra(Contexto &ctx, const QString &strTabla)
{
    try {
        EjecutaActualizacion(ctx, strTabla);
    } catch (const Error &e) {
        ctx.utilidades().ManejaError(e.numero(), e.descripcion());
    }
}

QList<NodoCatalogo> EjecutaTareas(Contexto &ctx, const QList<NodoCatalogo> &tareas,
                                  const std::function<bool()> &detener)
{
    QList<NodoCatalogo> conError;
    // siguiente is shared with anotaNoEjecutadas, so the lambda marks exactly the tasks from the
    // first one not started to the end of the list; after a full run it marks nothing.
    qsizetype siguiente = 0;
    const auto anotaNoEjecutadas = [&] {
        for (; siguiente < tareas.size(); ++siguiente)
            ctx.informe.noEjecutada(tareas[siguiente].claveTabla, RutaDeTitulos(tareas[siguiente]));
    };
    try {
        while (siguiente < tareas.size()) {
            // The index moves on before the task runs, so a task that stops the run or ends the
            // program is not also marked as not run.
            const NodoCatalogo &tarea = tareas[siguiente++];
            const int antes = ctx.utilidades().ErroresInformados();
            {
                const TareaEnCurso enCurso(ctx.informe, *ctx.cnnBD, tarea.claveTabla, RutaDeTitulos(tarea));
                Registra(ctx, tarea.claveTabla);
            }
            // Registra swallows the exception, so a change in this counter is the only sign of
            // failure seen here.
            if (ctx.utilidades().ErroresInformados() != antes)
                conError << tarea;
            if (detener && detener())
                break;
        }
    } catch (const FinPrograma &) {
        // The program ends here; the report still tells what never ran.
        anotaNoEjecutadas();
        throw;
    }
    anotaNoEjecutadas();
    return conError;
}

void InformaFinDeEjecucion(Contexto &ctx, const QList<NodoCatalogo> &conError)
{
    // The count comes from the report, not from conError; for example, 10 marked tasks with a stop
    // after the third give 7.
    const auto noEjecutadas = std::count_if(ctx.informe.tareas.cbegin(), ctx.informe.tareas.cend(),
                                            [](const TareaInforme &t) { return !t.ejecutada; });
    QStringList tareas;
    for (const NodoCatalogo &tarea : conError)
        tareas << QStringLiteral("- %1 (%2)").arg(RutaDeTitulos(tarea), tarea.claveTabla);
    const QString ejecucion = ctx.informe.vistaPrevia ? QStringLiteral("La vista previa")
                                                      : QStringLiteral("La actualización");
    QString texto;
    if (noEjecutadas > 0) {
        texto = QStringLiteral("%1 se detuvo a pedido del usuario: %2 de las tareas marcadas no se ejecutaron.")
                    .arg(ejecucion)
                    .arg(noEjecutadas);
        if (!tareas.isEmpty())
            texto += QStringLiteral("\nEstas tareas informaron errores:\n") + tareas.join(u'\n');
    } else if (!conError.isEmpty()) {
        // A run with errors is not reported as a success.
        texto = QStringLiteral("%1 terminó, pero estas tareas informaron errores:\n").arg(ejecucion)
                + tareas.join(u'\n');
    } else if (ctx.informe.vistaPrevia) {
        texto = QStringLiteral("Vista previa terminada sin errores.");
    } else {
        texto = QStringLiteral("Transaccion Exitosa");
    }
    // A preview never ends as if it had written anything.
    if (ctx.informe.vistaPrevia)
        texto += QStringLiteral("\nNo se escribió nada: la base de datos queda como estaba.");
    ctx.pantalla.mensaje(texto, kTituloAplicacion, Icono::Exclamacion, Botones::Aceptar);
}

} // namespace kelvora
