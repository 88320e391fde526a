#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace kelvora {

// A column as its CREATE or ALTER TABLE statement declares it.
struct Columna {
    QString nombre;
    QString tipo;  // in small letters: varchar, nvarchar, int, numeric, datetime, ...
    int ancho = 0; // characters of a text column; 0 for any other type
    int precision = 0; // numeric(p, s) and decimal(p, s); 0 for any other type
    int escala = 0;

    // The ODBC type a driver reports for it, as the updatable result set
    // converts assigned text to it.
    short tipoSql() const;
};

// The tables that a series of schema statements leaves: CREATE TABLE adds a
// table that is not there yet, ALTER TABLE ... ADD a column that is not
// there yet, ALTER TABLE ... ALTER COLUMN changes a column's type. Any other
// statement changes nothing. Names compare without regard to letter case.
class Tablas {
public:
    void aplica(const QString &sentencia);
    // The columns in their order; empty for a table not known.
    QList<Columna> columnas(const QString &tabla) const;
    const Columna *columna(const QString &tabla, const QString &nombre) const;

private:
    QHash<QString, QList<Columna>> tablas_; // by the table's name in small letters
};

} // namespace kelvora
