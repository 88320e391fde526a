#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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

// A data source that the ODBC driver manager knows, with its driver.
struct OrigenOdbc {
    QString nombre;
    QString controlador;
    bool deSistema = false; // else the user's own (~/.odbc.ini)
};

// The data sources of the system and of the user, as unixODBC lists them,
// the user's first.
QList<OrigenOdbc> OrigenesOdbc();

// The ODBC drivers installed (odbcinst.ini).
QStringList ControladoresOdbc();

// Adds (or replaces) a SQLite data source in the user's odbc.ini ($ODBCINI,
// else ~/.odbc.ini) for the database file `archivo`. Throws Error.
void CreaOrigenSqliteDelUsuario(const QString &nombre, const QString &archivo);
// Removes a data source from the user's odbc.ini, as far as it was written.
void BorraOrigenDelUsuario(const QString &nombre);

} // namespace kelvora
