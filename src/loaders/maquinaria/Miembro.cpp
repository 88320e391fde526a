/*
 * Wraps each kind of loader step in two callables: one that runs it on a context and an optional
 * one that describes its data file. Declarations are captured by reference, so they must outlive
 * the member.
 */
#include "loaders/maquinaria/Miembro.h"

namespace kelvora {

// Both callables read the declaration when they are called, not when they are built.
Miembro::Miembro(const MiembroSentencias &declaracion)
    : rutina_([&declaracion](Contexto &ctx) { CargaSentencias(ctx, declaracion); }),
      describe_([&declaracion] { return Describe(declaracion); })
{
}

Miembro::Miembro(const MiembroConjuntos &declaracion)
    : rutina_([&declaracion](Contexto &ctx) { CargaConjuntos(ctx, declaracion); }),
      describe_([&declaracion] { return Describe(declaracion); })
{
}

Miembro::Miembro(void (*rutina)(Contexto &), const MiembroSentencias &declaracion)
    : rutina_(rutina), describe_([&declaracion] { return Describe(declaracion); })
{
}

Miembro::Miembro(void (*rutina)(Contexto &), const MiembroConjuntos &declaracion)
    : rutina_(rutina), describe_([&declaracion] { return Describe(declaracion); })
{
}

Miembro::Miembro(void (*rutina)(Contexto &), DescripcionArchivo (*describe)()) : rutina_(rutina), describe_(describe)
{
}

Miembro::Miembro(void (*rutina)(Contexto &)) : rutina_(rutina) {}

Miembro::Miembro(Rutina rutina) : rutina_(std::move(rutina)) {}

std::optional<DescripcionArchivo> Miembro::archivo() const
{
    // Routine-only members have no describer and give no file.
    if (!describe_)
        return std::nullopt;
    return describe_();
}

} // namespace kelvora
