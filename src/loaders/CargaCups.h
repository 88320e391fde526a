#pragma once

namespace kelvora {

struct Contexto;
struct DescripcionArchivo;
struct MiembroSentencias;

// The CUPS procedure classification: its five levels and the CUPS-to-SOAT
// correspondences.
extern const MiembroSentencias kCupsSeccion;
extern const MiembroSentencias kCupsCapitulo;
extern const MiembroSentencias kCupsGrupo;
extern const MiembroSentencias kCupsSubGrupo;
extern const MiembroSentencias kCupsCategoria;
extern const MiembroSentencias kCupsSoat;

// The procedures themselves: the table widened, every procedure marked, the
// file loaded, then what is still marked deleted.
void CargaCups(Contexto &ctx);
// Its file, as it reads it, against the widened table.
DescripcionArchivo ArchivoCups();

} // namespace kelvora
