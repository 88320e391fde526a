#pragma once

namespace kelvora {

struct Contexto;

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

} // namespace kelvora
