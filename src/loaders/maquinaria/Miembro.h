#pragma once

#include "loaders/maquinaria/DescripcionArchivo.h"

#include <functional>
#include <optional>

namespace kelvora {

struct Contexto;

// One step of a table key's work as the dispatcher names it: a loader member
// given by its declaration, which both runs it line by line and describes its
// data file for the check; a routine with steps of its own around the file
// of its declaration; or a routine that reads no data file. It holds the
// declaration by reference: the members are constants that outlive it.
class Miembro {
public:
    using Rutina = std::function<void(Contexto &)>;

    // A member that is its declaration, run by CargaSentencias or CargaConjuntos.
    Miembro(const MiembroSentencias &declaracion);
    Miembro(const MiembroConjuntos &declaracion);
    // A routine with steps of its own around the file of its declaration.
    Miembro(void (*rutina)(Contexto &), const MiembroSentencias &declaracion);
    Miembro(void (*rutina)(Contexto &), const MiembroConjuntos &declaracion);
    Miembro(void (*rutina)(Contexto &), DescripcionArchivo (*describe)());
    // A routine that reads no data file.
    Miembro(void (*rutina)(Contexto &));
    Miembro(Rutina rutina);
    // Never from a declaration that would not outlive it.
    Miembro(MiembroSentencias &&) = delete;
    Miembro(MiembroConjuntos &&) = delete;
    Miembro(void (*)(Contexto &), MiembroSentencias &&) = delete;
    Miembro(void (*)(Contexto &), MiembroConjuntos &&) = delete;

    void corre(Contexto &ctx) const { rutina_(ctx); }
    // The data file it reads, as it reads it; none for a routine without one.
    std::optional<DescripcionArchivo> archivo() const;

private:
    Rutina rutina_;
    std::function<DescripcionArchivo()> describe_;
};

} // namespace kelvora
