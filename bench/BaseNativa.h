#pragma once

#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>

// A database of the benchmark opened through the engine's own client
// library (libsqlite3, libpq), beside the program and not through it: to
// read back the rows a run left, to put rows back as they were, and to
// write the ceiling's rows. A row is one line of fields separated by a tab
// (no field holds a raw tab), so that keys can be cut from it the same way
// on both engines. Every failure throws std::runtime_error naming the
// statement.
namespace kelvora::banco {

// A table the ceiling writes: its columns, its key (primary key, else the
// first unique index; empty when it has neither), the file with the rows it
// must end with, and how they get there.
struct Escritura {
    QString tabla;
    QStringList columnas;
    QStringList llave;
    QString archivo;       // the final rows, one line each
    bool existentes;       // the table held rows before: staging or upsert
    QString borradas;      // file of the keys of rows that must go; empty when none
};

class BaseNativa {
public:
    virtual ~BaseNativa() = default;
    virtual QStringList tablas() = 0;
    virtual QStringList columnas(const QString &tabla) = 0;
    virtual QStringList llave(const QString &tabla) = 0;
    // The tables that `tabla`'s foreign keys point at.
    virtual QStringList padres(const QString &tabla) = 0;
    virtual QByteArrayList vuelca(const QString &tabla, const QStringList &columnas) = 0;
    // Outside the timer: the table emptied and given `filas` back, with its
    // foreign keys not checked (the rows were valid where they came from).
    virtual void repone(const QString &tabla, const QStringList &columnas, const QByteArrayList &filas) = 0;
    // The ceiling: every write in one transaction, reading its files.
    virtual void techo(const QList<Escritura> &escrituras) = 0;
    // The naive way: each of the first `cuantas` final rows as a statement
    // of text of its own, committed by itself. Returns the rows written.
    virtual qsizetype ingenua(const QList<Escritura> &escrituras, qsizetype cuantas) = 0;
};

std::unique_ptr<BaseNativa> AbreSqlite(const QString &archivo);
// The database `base` of the PostgreSQL server of KELVORA_PG_PORT, as the
// user of KELVORA_PG_USER.
std::unique_ptr<BaseNativa> AbrePostgres(const QString &base);

// Calls `f` with each tab-separated field of a row line, in order.
template <typename F>
void PorCampo(QByteArrayView fila, F f)
{
    for (qsizetype inicio = 0;;) {
        const qsizetype fin = fila.indexOf('\t', inicio);
        if (fin < 0) {
            f(fila.sliced(inicio));
            return;
        }
        f(fila.sliced(inicio, fin - inicio));
        inicio = fin + 1;
    }
}

// Statements of administration (databases, roles) run one by one on the
// database `base` of that server.
void EjecutaPostgres(const QString &base, const QStringList &sentencias);

// The fields of a row line at the given positions, joined by tabs.
QByteArray Campos(const QByteArray &fila, const QList<qsizetype> &posiciones);

// The digest of a table's rows in any order.
QByteArray Huella(QByteArrayList filas);

} // namespace kelvora::banco
