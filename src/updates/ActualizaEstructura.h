#pragma once

namespace kelvora {

struct Contexto;

// Brings the tables of an existing database to the current structure:
// column types and widths, the short diagnosis name, the SISBEN score
// columns, the diagnosis grouping tables, the nine RIPS indexes dropped and
// created again and, on Access, the parameter schema. Progress 0 to 100.
void ActualizaEstructura(Contexto &ctx);

} // namespace kelvora
