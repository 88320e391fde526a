#pragma once

#include "db/Error.h"

#include <QtGlobal>
#include <functional>

namespace kelvora {

struct Contexto;

// Failures of single statements because an object exists, is missing or the
// statement is rejected: passed over by the error policies.
bool EsNumeroTolerado(qint32 numero);

// Passes a tolerated error over: the statement log and the run's report
// hear of it.
void PasaPorAlto(Contexto &ctx, const Error &e);

// Runs one step under the error policy of the dispatcher and the migrations:
// a tolerated number is passed over; any other error goes to ManejaError,
// whose yes shows "Error: " with the description and ends the program, and
// whose no makes the caller return at once (the answer is false).
bool Paso(Contexto &ctx, const std::function<void()> &paso);

// The "Error: " message after a yes of ManejaError, then the end of the
// program.
[[noreturn]] void TerminaPorError(Contexto &ctx, const QString &descripcion);

} // namespace kelvora
