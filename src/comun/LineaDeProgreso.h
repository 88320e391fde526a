#pragma once

#include <QString>

namespace kelvora {

// The live progress line of a terminal: the task's status text, a bar, the
// count, the rate since the count began and, once the maximum is known and
// the rate measured, the time left. `segundos` is the time since the count
// began.
QString LineaDeProgreso(const QString &proceso, float valor, float maximo, double segundos);

} // namespace kelvora
