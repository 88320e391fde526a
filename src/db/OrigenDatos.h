#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kelvora {

// The database file of a SQLite data source, as its odbc.ini entry names it;
// empty for any other driver, for a source without a file and for an
// in-memory database.
QString ArchivoDeBaseSqlite(const QString &dataSource);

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

} // namespace kelvora
