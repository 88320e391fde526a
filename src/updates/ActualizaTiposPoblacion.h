#pragma once

namespace kelvora {

struct Contexto;
struct MiembroSentencias;

// Population types: checks that the affiliates carry their household
// number, brings Tipo_Poblacion and the ethnic-group columns to the current
// structure, loads TipoPoblacion.txt, updates the subsidised-regime
// parameters and each household head's population group, and, only in the
// run that added Cod_Ministerio_Etnico and met no failure, records the
// one-time population change of the affiliates.
void ActualizaTiposPoblacion(Contexto &ctx);

// The population types of TipoPoblacion.txt, as the routine loads them.
extern const MiembroSentencias kTiposPoblacion;

} // namespace kelvora
