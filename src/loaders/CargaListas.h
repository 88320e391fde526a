#pragma once

namespace kelvora {

struct Contexto;
struct DescripcionArchivo;

// The loaders of the small code lists: resource types of the subsidised
// regime, categories, access profiles, processes, identity-document types,
// administrator types, the health administrators, and the diagnosis types
// and diagnosis-type groups of the service records.
void CargaTiposRecurso(Contexto &ctx);
void CargaCategorias(Contexto &ctx);
void CargaPerfilesAcceso(Contexto &ctx);
void CargaProcesos(Contexto &ctx);
void CargaTiposDocumento(Contexto &ctx);
void CargaTiposEas(Contexto &ctx);
void CargaAdministradoras(Contexto &ctx);
void CargaGruposDxRips(Contexto &ctx);
void CargaTiposDxRips(Contexto &ctx);

// Their files, as they read them.
DescripcionArchivo ArchivoTiposRecurso();
DescripcionArchivo ArchivoCategorias();
DescripcionArchivo ArchivoPerfilesAcceso();
DescripcionArchivo ArchivoProcesos();
DescripcionArchivo ArchivoTiposDocumento();
DescripcionArchivo ArchivoTiposEas();
DescripcionArchivo ArchivoAdministradoras();
DescripcionArchivo ArchivoGruposDxRips();
DescripcionArchivo ArchivoTiposDxRips();

} // namespace kelvora
