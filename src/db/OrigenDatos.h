#pragma once

#include <QString>

namespace kelvora {

// The database file of a SQLite data source, as its odbc.ini entry names it;
// empty for any other driver, for a source without a file and for an
// in-memory database.
QString ArchivoDeBaseSqlite(const QString &dataSource);

} // namespace kelvora
