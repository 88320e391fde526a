#pragma once

namespace kelvora {

struct Contexto;
struct DescripcionArchivo;

// The parameters of the promotion-and-prevention indicators, each from its
// "@"-separated file: a record whose key the table does not hold yet is
// inserted; stored rows are never changed.
void CargaIndicadores(Contexto &ctx);
void CargaMatrizIndicadores(Contexto &ctx);
void CargaFechasLimite(Contexto &ctx);
void CargaParametrosComparacion(Contexto &ctx);
void CargaDefinicionArchivo(Contexto &ctx);
void CargaDenominador(Contexto &ctx);
void CargaNumerador(Contexto &ctx);
void CargaRelacionNumerador(Contexto &ctx);

// Their files, as they read them.
DescripcionArchivo ArchivoIndicadores();
DescripcionArchivo ArchivoMatrizIndicadores();
DescripcionArchivo ArchivoFechasLimite();
DescripcionArchivo ArchivoParametrosComparacion();
DescripcionArchivo ArchivoDefinicionArchivo();
DescripcionArchivo ArchivoDenominador();
DescripcionArchivo ArchivoNumerador();
DescripcionArchivo ArchivoRelacionNumerador();

} // namespace kelvora
