#pragma once

namespace kelvora {

struct MiembroSentencias;

// Replaces the medicine table with "Tabla Medicamento.txt"; a medicine whose
// code replaces an older one re-points the RIPS medicine records that still
// hold the older code and is recorded in Medicamento1830.
extern const MiembroSentencias kMedicamentos;

} // namespace kelvora
