#pragma once

namespace kelvora {

struct Contexto;

// Recomputes, from the kinship of the SISBEN survey, each subsidised
// affiliate's household head and relation to that head: household by
// household within its municipality, then every affiliate still without a
// head becomes its own.
void ActualizaRelacionCabeza(Contexto &ctx);

} // namespace kelvora
