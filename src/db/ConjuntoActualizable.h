#pragma once

#include "db/Conexion.h"

#include <QList>
#include <QPair>
#include <optional>

namespace kelvora {

// The updatable result set of the loaders: opened on a table and a Where
// condition (with ? markers for its values), it reads the matching row, adds
// a row or changes the fields assigned by name. Saving sends a parameterised
// INSERT, or an UPDATE of the rows of the same condition (the loaders open it
// on one record's key).
class ConjuntoActualizable {
public:
    ConjuntoActualizable(Conexion &cnn, const QString &tabla, const QString &condicion,
                         const QVariantList &valoresCondicion = {});
    // The same opened by a statement of the program's own (the log marks it
    // so): for the conversions of the table's columns, not for a line.
    static ConjuntoActualizable Auxiliar(Conexion &cnn, const QString &tabla, const QString &condicion,
                                         const QVariantList &valoresCondicion);

    bool eof() const { return !nuevo_ && filas_.eof(); }
    QVariant campo(const QString &nombre) const;
    void agregaNuevo();
    // Lets the rows read go (their cursor closed): fields are still
    // assigned to rows added after.
    void sueltaFilas() { filas_.cierra(); }
    void fija(const QString &nombre, const QVariant &valor);
    // Saves the assigned fields; returns the rows written.
    qint64 actualiza();

    const QString &tabla() const { return tabla_; }
    const QString &condicion() const { return condicion_; }
    // The fields assigned since the row was added or found, each by its
    // column's own name and converted for the column, in the order of their
    // first assignment.
    const QList<QPair<QString, QVariant>> &cambios() const { return cambios_; }
    // The query that opens it.
    static QString Consulta(const QString &tabla, const QString &condicion);
    // What saving sends for those columns: a new row's INSERT, or the UPDATE
    // of the rows of the condition (its values bound after the columns').
    static QString Inserta(const QString &tabla, const QStringList &columnas);
    static QString Actualiza(const QString &tabla, const QStringList &columnas, const QString &condicion);

private:
    ConjuntoActualizable(Conexion &cnn, const QString &tabla, const QString &condicion,
                         const QVariantList &valoresCondicion, Resultado filas);
    int columna(const QString &nombre) const;

    Conexion &cnn_;
    QString tabla_;
    QString condicion_;
    QVariantList valoresCondicion_;
    Resultado filas_;
    bool nuevo_ = false;
    QList<QPair<QString, QVariant>> cambios_;
};

} // namespace kelvora
