/*
 * Sends migration statements through Paso one at a time, stopping a list at the first one after
 * which the routine must return; a checkpoint sets the progress bar and its label.
 */
#include "updates/Migracion.h"

#include "comun/Contexto.h"
#include "comun/Politica.h"

namespace kelvora {

bool Sentencia(Contexto &ctx, const QString &sql)
{
    return Paso(ctx, [&] { ctx.cnnBD->ejecuta(sql); });
}

bool Sentencias(Contexto &ctx, const QStringList &sql)
{
    for (const QString &sentencia : sql)
        if (!Sentencia(ctx, sentencia))
            return false;
    return true;
}

void PuntoDeControl(Contexto &ctx, int valor, const QString &sufijo)
{
    ctx.pantalla.fijaValor(float(valor));
    ctx.pantalla.fijaRegistros(QString::number(qint64(ctx.pantalla.valor())) + sufijo);
}

} // namespace kelvora
