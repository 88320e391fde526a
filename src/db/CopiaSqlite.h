#pragma once

#include <QString>

namespace kelvora {

// Copies the SQLite database file `origen` into the new file `destino`, page
// for page, through SQLite's online backup: a consistent copy even while other
// connections read the database, waiting up to `esperaMs` for one that writes.
// The original is only read. Throws Error.
void CopiaBaseSqlite(const QString &origen, const QString &destino, int esperaMs);

} // namespace kelvora
