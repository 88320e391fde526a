#pragma once

namespace kelvora {

struct Contexto;
struct DescripcionArchivo;

// The loaders of the CUPS procedure classification: its five levels, the
// procedures themselves and the CUPS-to-SOAT correspondences.
void CargaCupsSeccion(Contexto &ctx);
void CargaCupsCapitulo(Contexto &ctx);
void CargaCupsGrupo(Contexto &ctx);
void CargaCupsSubGrupo(Contexto &ctx);
void CargaCupsCategoria(Contexto &ctx);
void CargaCups(Contexto &ctx);
void CargaCupsSoat(Contexto &ctx);

// Their files, as they read them.
DescripcionArchivo ArchivoCupsSeccion();
DescripcionArchivo ArchivoCupsCapitulo();
DescripcionArchivo ArchivoCupsGrupo();
DescripcionArchivo ArchivoCupsSubGrupo();
DescripcionArchivo ArchivoCupsCategoria();
DescripcionArchivo ArchivoCups();
DescripcionArchivo ArchivoCupsSoat();

} // namespace kelvora
