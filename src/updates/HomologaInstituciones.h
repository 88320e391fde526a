#pragma once

#include <QString>

namespace kelvora {

struct Contexto;

// The statements that the dispatcher runs itself for the institution keys.
// A tolerated failure passes over its statement; any other error leaves the
// routine for the dispatcher's error policy.

// Marks the department's institutions inactive, reloads the register and,
// except on Access, moves every reference to an institution's old code to
// its current code.
void HomologaInstituciones(Contexto &ctx);

// The same preparation, then the register reloaded; references stay.
void ActualizaInstituciones(Contexto &ctx);

// Moves the institution code in `columna` of `tabla` from an old code to the
// current code of that institution's main site.
void ReasignaCodigoIPS(Contexto &ctx, const QString &tabla, const QString &columna);

} // namespace kelvora
