#pragma once

#include "db/Error.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvora {

// Rows written by the data statements that stayed written: what a rolled
// back transaction or savepoint wrote is taken off again.
struct FilasEscritas {
    qint64 insertadas = 0;
    qint64 actualizadas = 0;
    qint64 borradas = 0;

    FilasEscritas operator-(const FilasEscritas &antes) const
    {
        return {insertadas - antes.insertadas, actualizadas - antes.actualizadas, borradas - antes.borradas};
    }
    FilasEscritas &operator+=(const FilasEscritas &otras)
    {
        insertadas += otras.insertadas;
        actualizadas += otras.actualizadas;
        borradas += otras.borradas;
        return *this;
    }
};

// The first word of a statement text, in capitals ("" when none).
QString PrimeraPalabra(const QString &sql);

// The counter of rows that a statement text writes to, by its first word:
// null for anything but INSERT, UPDATE and DELETE.
qint64 FilasEscritas::*Escritura(const QString &sql);

// Round trips that do not depend on the machine: statements sent to the
// engine, and commits (each statement outside a transaction, each COMMIT).
struct CuentasDeEnvio {
    quint64 sentencias = 0;
    quint64 confirmaciones = 0;
};

// A column of a result: its name, its ODBC data type (SQL_INTEGER,
// SQL_TYPE_TIMESTAMP, ...) and its decimals.
struct ColumnaResultado {
    QString nombre;
    short tipo = 0;
    short escala = 0;
};

class Sesion;

// What an opening takes besides the data source.
struct AjustesDeApertura {
    qint32 tiempoConexion = 30;
    qint32 tiempoComando = 30;
    std::function<void(qint64)> espera;
};

// One statement of an engine: run directly or prepared once and run with
// bound values, and its result read row by row.
class SentenciaMotor {
public:
    explicit SentenciaMotor(std::shared_ptr<Sesion> sesion) : sesion(std::move(sesion)) {}
    virtual ~SentenciaMotor() = default;

    // Prepares the text, again after a schema change.
    virtual void prepara(const QString &texto) = 0;
    // Binds the values to the prepared text and runs it.
    virtual void ejecuta(const QVariantList &valores) = 0;
    virtual void ejecutaDirecta(const QString &texto) = 0;
    // The rows the last run wrote.
    virtual qint64 filasAfectadas() = 0;
    virtual std::vector<ColumnaResultado> columnas() = 0;
    // The next row of the result into `fila`, one value per column; false
    // past the last.
    virtual bool siguiente(const std::vector<ColumnaResultado> &columnas, std::vector<QVariant> &fila) = 0;
    // Lets the rows of the last run go.
    virtual void cierraCursor() = 0;

    // The session it runs on, kept alive while the statement is.
    std::shared_ptr<Sesion> sesion;
    // Counts the runs, so that a result closes only its own cursor, not the
    // one of a later run of the same prepared statement.
    quint64 ejecuciones = 0;
};

// What is open on one engine: freed when the last statement that uses it is
// gone, so a result still held never outlives its connection. The engine's
// work is the implementation's; the counts and the connection's ways are
// kept here alike for every engine.
class Sesion : public std::enable_shared_from_this<Sesion> {
public:
    virtual ~Sesion() = default;

    virtual std::shared_ptr<SentenciaMotor> nuevaSentencia() = 0;
    // Whether each statement commits by itself. Throws Error when it cannot
    // be turned off; turning it back on never fails.
    virtual void fijaAutocommit(bool activo) = 0;
    // Ends the open transaction in the engine; the failure, if any.
    virtual std::optional<Error> confirmaEnMotor() = 0;
    virtual std::optional<Error> deshaceEnMotor() = 0;

    // A statement of the connection's own machinery (savepoints, the
    // preview's probe), sent as written on a statement of its own.
    void directa(const QString &sql)
    {
        auto s = nuevaSentencia();
        cuentaSentencia();
        s->ejecutaDirecta(sql);
    }

    // One statement sent to the engine; outside a transaction it commits.
    void cuentaSentencia()
    {
        ++cuentas.sentencias;
        if (autocommit)
            ++cuentas.confirmaciones;
    }

    Motor motor = Motor::Otro;
    QString nombreDbms;
    qint32 tiempoComando = 30;
    bool autocommit = true;
    // In a preview, outside the program's own transactions: each statement
    // runs under a savepoint of its own.
    bool protegeSentencias = false;
    CuentasDeEnvio cuentas;
    FilasEscritas filas;
};

} // namespace kelvora
