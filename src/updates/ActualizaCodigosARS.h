#pragma once

namespace kelvora {

struct Contexto;

// Recodes seven health-administrator codes everywhere they are used (EPS009
// becomes EPSS09, ...). Parent rows are copied through work tables, recoded,
// inserted as new rows, their dependants pointed at the new codes, and only
// then are the old rows deleted. Progress 0 to 100, shown with "%".
void ActualizaCodigosARS(Contexto &ctx);

} // namespace kelvora
