#pragma once

namespace kelvora {

struct MiembroSentencias;

// The parameters of the promotion-and-prevention indicators, each from its
// "@"-separated file: a record whose key the table does not hold yet is
// inserted; stored rows are never changed.
extern const MiembroSentencias kIndicadores;
extern const MiembroSentencias kMatrizIndicadores;
extern const MiembroSentencias kFechasLimite;
extern const MiembroSentencias kParametrosComparacion;
extern const MiembroSentencias kDefinicionArchivo;
extern const MiembroSentencias kDenominador;
extern const MiembroSentencias kNumerador;
extern const MiembroSentencias kRelacionNumerador;

} // namespace kelvora
