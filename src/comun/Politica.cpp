/*
 * Decides what a failed step of a routine leads to: errors of the tolerated numbers are logged and
 * recorded as omissions, the others go to ManejaError, whose yes shows a message and ends the
 * program.
 */
#include "comun/Politica.h"

#include "comun/Contexto.h"
#include "comun/FinPrograma.h"

namespace kelvora {

bool EsNumeroTolerado(qint32 n)
{
    return n == numero::ObjetoInexistente || n == numero::ComandoRechazado || n == numero::NoEspecificado;
}

void PasaPorAlto(Contexto &ctx, const Error &e)
{
    ctx.anota(QStringLiteral("política: error %1 pasado por alto").arg(e.numero()));
    ctx.informe.omite(e.numero(), e.descripcion());
}

void TerminaPorError(Contexto &ctx, const QString &descripcion)
{
    ctx.pantalla.mensaje(QStringLiteral("Error: ") + descripcion, kTituloAplicacion, Icono::Critico,
                         Botones::Aceptar);
    throw FinPrograma(FinPrograma::kPorError);
}

bool Paso(Contexto &ctx, const std::function<void()> &paso)
{
    try {
        paso();
        return true;
    } catch (const Error &e) {
        // A tolerated error is reported as a success, so the routine goes on as if the step
        // worked.
        if (EsNumeroTolerado(e.numero())) {
            PasaPorAlto(ctx, e);
            return true;
        }
        const bool termina = ctx.utilidades().ManejaError(e.numero(), e.descripcion());
        ctx.anota(QStringLiteral("política: ManejaError %1 → %2").arg(e.numero()).arg(termina ? u"sí" : u"no"));
        if (termina)
            TerminaPorError(ctx, e.descripcion());
        // The person chose to go on: the caller learns that the step failed.
        return false;
    }
}

} // namespace kelvora
