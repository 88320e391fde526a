#pragma once

namespace kelvora {

struct Contexto;
struct MiembroSentencias;

// "Prestadores.txt" into the provider register (insert or update on the
// provider code), the register created when missing.
extern const MiembroSentencias kPrestadores;

// Loads the register, then stamps every institution with the provider code
// taken from its institution code.
void CargaPrestadores(Contexto &ctx);

} // namespace kelvora
