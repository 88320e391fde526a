#pragma once

namespace kelvora {

struct Contexto;
struct DescripcionArchivo;

// The disease classification: the diagnoses and their groupings into 21
// groups and 298 causes, each row of the file written over the stored row
// of its code or added.
void CargaDiagnosticos(Contexto &ctx);
void CargaTabla21Grupos(Contexto &ctx);
void CargaTabla298Causas(Contexto &ctx);

// Their files, as they read them.
DescripcionArchivo ArchivoDiagnosticos();
DescripcionArchivo ArchivoTabla21Grupos();
DescripcionArchivo ArchivoTabla298Causas();

} // namespace kelvora
