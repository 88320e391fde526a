#pragma once

#include "db/Sesion.h"

#include <QHash>

struct sqlite3;
struct sqlite3_stmt;

namespace kelvora::sqlite {

// How the data source asks SQLite's ODBC driver to open its file; the same
// keys, the same defaults.
struct Opciones {
    QString base;             // Database
    int esperaMs = 100000;    // Timeout: how long a lock held by another connection is waited for
    QString sincronia = u"NORMAL"_qs; // SyncPragma
    bool clavesForaneas = false;      // FKSupport
    QString diario;           // JournalMode: left as the file has it unless given
    bool sinCrear = false;    // NoCreat: a missing file is not created
    bool nombresLargos = false; // LongNames: columns named "table.column"
};

// A SQLite file opened through SQLite's own library: the answers are the
// ones the ODBC driver gives (its error codes and texts, its conversions of
// the stored values, its rows counted), without its cost of preparing every
// statement anew on each run.
class SesionSqlite final : public Sesion {
public:
    explicit SesionSqlite(const Opciones &opciones);
    ~SesionSqlite() override;

    std::shared_ptr<SentenciaMotor> nuevaSentencia() override;
    void fijaAutocommit(bool activo) override;
    std::optional<Error> confirmaEnMotor() override;
    std::optional<Error> deshaceEnMotor() override;

    // The error of the last call that failed with `codigo`.
    Error error(int codigo) const;
    // Before a statement runs outside autocommit: the transaction begins, as
    // the driver begins it, with the first statement.
    void antesDeEjecutar();
    // A statement run to its end, its rows let go.
    void ejecuta(const QString &sql);

    sqlite3 *db = nullptr;
    bool nombresLargos = false;

private:
    bool transaccional_ = false; // autocommit off
    bool iniciada_ = false;      // a transaction was begun and not ended by us
};

class SentenciaSqlite final : public SentenciaMotor {
public:
    explicit SentenciaSqlite(std::shared_ptr<SesionSqlite> sesion);
    ~SentenciaSqlite() override;

    void prepara(const QString &texto) override;
    void ejecuta(const QVariantList &valores) override;
    void ejecutaDirecta(const QString &texto) override;
    qint64 filasAfectadas() override { return filas_; }
    std::vector<ColumnaResultado> columnas() override { return columnas_; }
    bool siguiente(const std::vector<ColumnaResultado> &columnas, std::vector<QVariant> &fila) override;
    void cierraCursor() override;

private:
    void libera();
    // Steps the prepared statement to its end: the rows kept, converted as
    // the driver converts them, or the rows written counted.
    void recorre();

    SesionSqlite &sqlite_;
    sqlite3_stmt *stmt_ = nullptr;
    QByteArray texto_;
    // Several schema statements in one text, run one after another.
    bool guion_ = false;
    bool cuentaFilas_ = false;
    qint64 filas_ = 0;
    std::vector<ColumnaResultado> columnas_;
    std::vector<std::vector<QVariant>> resultado_;
    size_t siguiente_ = 0;
};

// Whether a data source, or a connection text, opens a SQLite file: its
// driver is SQLite's. KELVORA_SQLITE_POR_ODBC=1 keeps such files on the
// driver, while both ways are compared.
bool EsOrigenSqlite(const QString &dataSource);
bool EsTextoSqlite(const QString &conexion);

std::shared_ptr<Sesion> AbreOrigen(const QString &dataSource);
std::shared_ptr<Sesion> AbreConTexto(const QString &conexion);

} // namespace kelvora::sqlite
