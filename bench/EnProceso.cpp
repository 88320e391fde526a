/*
 * Runs each catalogue task in this process, without the screen, on one new database of the given
 * engine with the data files of the given folder, recording per task key its seconds and the
 * statements and commits the connection counted.
 */
#include "EnProceso.h"

#include "comun/Contexto.h"
#include "inicio/Esquema.h"
#include "updates/Catalogo.h"
#include "updates/ControlEjecucion.h"

#include <QElapsedTimer>

#include <stdexcept>

namespace kelvora::banco {

QHash<QString, EnProceso> CuentaEnProceso(const MotorBanco &motor, const QString &aplicacion)
{
    PantallaMuda pantalla;
    Contexto ctx(pantalla);
    AbreVacia(*ctx.cnnBD, motor);
    CreaEsquema(*ctx.cnnBD);
    ctx.strRutaAplicacion = aplicacion;
    ctx.strCodCiudad = QStringLiteral("05001");
    QHash<QString, EnProceso> medidas;
    for (const NodoCatalogo &nodo : Catalogo()) {
        if (!nodo.esTarea())
            continue;
        // Counts are taken before and after each task, so each difference belongs to that task;
        // tasks share one connection and run in catalogue order.
        const CuentasDeEnvio antes = ctx.cnnBD->cuentas();
        QElapsedTimer reloj;
        reloj.start();
        if (!EjecutaTareas(ctx, {nodo}).isEmpty())
            throw std::runtime_error(
                QStringLiteral("en proceso, %1 (%2) informó errores").arg(nodo.claveTabla, motor.nombre).toStdString());
        medidas[nodo.claveTabla] = {reloj.nsecsElapsed() / 1e9, ctx.cnnBD->cuentas().sentencias - antes.sentencias,
                                    ctx.cnnBD->cuentas().confirmaciones - antes.confirmaciones};
    }
    return medidas;
}

} // namespace kelvora::banco
