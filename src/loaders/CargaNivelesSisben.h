#pragma once

namespace kelvora {

struct Contexto;
struct MiembroSentencias;

// The SISBEN score bands of "NivelesSisben_Local.txt", which replace the
// stored ones.
extern const MiembroSentencias kNivelesSisben;

// Loads the bands, then brings the subsidised-regime parameters up to date
// when the whole file was loaded.
void CargaNivelesSisben(Contexto &ctx);

} // namespace kelvora
