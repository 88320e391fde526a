#include "updates/ControlEjecucion.h"

#include "comun/Contexto.h"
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

QList<NodoCatalogo> EjecutaTareas(Contexto &ctx, const QList<NodoCatalogo> &tareas)
{
    QList<NodoCatalogo> conError;
    for (const NodoCatalogo &tarea : tareas) {
        const int antes = ctx.utilidades().ErroresInformados();
        const TareaEnCurso enCurso(ctx.informe, *ctx.cnnBD, tarea.claveTabla, RutaDeTitulos(tarea));
        Registra(ctx, tarea.claveTabla);
        if (ctx.utilidades().ErroresInformados() != antes)
            conError << tarea;
    }
    return conError;
}

void InformaFinDeEjecucion(Contexto &ctx, const QList<NodoCatalogo> &conError)
{
    if (conError.isEmpty()) {
        ctx.pantalla.mensaje(QStringLiteral("Transaccion Exitosa"), kTituloAplicacion, Icono::Exclamacion,
                             Botones::Aceptar);
        return;
    }
    // A run with errors is not reported as a success.
    QStringList tareas;
    for (const NodoCatalogo &tarea : conError)
        tareas << QStringLiteral("- %1 (%2)").arg(RutaDeTitulos(tarea), tarea.claveTabla);
    ctx.pantalla.mensaje(QStringLiteral("La actualización terminó, pero estas tareas informaron errores:\n")
                             + tareas.join(u'\n'),
                         kTituloAplicacion, Icono::Exclamacion, Botones::Aceptar);
}

} // namespace kelvora
