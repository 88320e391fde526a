#pragma once

#include <QStringList>

namespace kelvora {

struct Contexto;

// Widens the contract number to 20 characters and the institution and
// provider codes to 15: the keys, foreign keys and indexes that hold each
// column are dropped, the column altered, and they are added again. Each
// engine names its constraints its own way and runs its own list.
void AmpliaLlavesContratoInstitucion(Contexto &ctx);

// The statements that every engine but Access runs.
QStringList SentenciasAmpliaLlaves();

} // namespace kelvora
