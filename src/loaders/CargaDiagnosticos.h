#pragma once

namespace kelvora {

struct MiembroConjuntos;

// The disease classification: the diagnoses and their groupings into 21
// groups and 298 causes, each row of the file written over the stored row
// of its code or added.
extern const MiembroConjuntos kDiagnosticos;
extern const MiembroConjuntos kTabla21Grupos;
extern const MiembroConjuntos kTabla298Causas;

} // namespace kelvora
