#pragma once

#include <QString>

namespace kelvora {

// The database file of a SQLite data source, as its odbc.ini entry names it;
// empty for any other driver, for a source without a file and for an
// in-memory database.
QString ArchivoDeBaseSqlite(const QString &dataSource);

// The server of a data source as its odbc.ini entry names it, "host:port"
// (the keys of psqlODBC, FreeTDS and the others: Servername, Server, Host,
// Port); empty when the entry names none.
QString ServidorDeOrigen(const QString &dataSource);

// What a PostgreSQL data source adds, as pqopt, so that a server gone dead or
// a cut network is noticed within about a minute even while a statement
// waits: TCP keepalives after 30 idle seconds, every 10, given up after 3,
// and unacknowledged data given up after 60 seconds.
inline constexpr const char *kVigilanciaTcpPostgres =
    "keepalives_idle=30 keepalives_interval=10 keepalives_count=3 tcp_user_timeout=60000";

} // namespace kelvora
