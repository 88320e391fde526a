#pragma once

#include <QString>

namespace kelvora {

// The text cut to at most `n` UTF-16 code units, as Left cut it, but never
// inside a character outside the basic plane: a surrogate pair that the cut
// would split is left out whole. The cut value so fits a column of `n`
// characters on every engine and stays valid text.
QString PrimerosCaracteres(const QString &texto, qsizetype n);

// Blanks at both ends removed (spaces only, as the original Trim, and as
// SQLite's trim()).
QString SinBlancos(const QString &texto);

} // namespace kelvora
