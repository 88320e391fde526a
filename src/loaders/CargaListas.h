#pragma once

namespace kelvora {

struct Contexto;
struct MiembroSentencias;

// The small code lists: resource types of the subsidised regime,
// categories, access profiles, processes, identity-document types,
// administrator types, the health administrators, and the diagnosis types
// and diagnosis-type groups of the service records.
extern const MiembroSentencias kTiposRecurso;
extern const MiembroSentencias kCategorias;
extern const MiembroSentencias kPerfilesAcceso;
extern const MiembroSentencias kProcesos;
extern const MiembroSentencias kTiposDocumento;
extern const MiembroSentencias kTiposEas;
extern const MiembroSentencias kAdministradoras;
extern const MiembroSentencias kGruposDxRips;
extern const MiembroSentencias kTiposDxRips;

// The resource types, after a step of their own: every type below 99
// marked 'N'.
void CargaTiposRecurso(Contexto &ctx);

} // namespace kelvora
