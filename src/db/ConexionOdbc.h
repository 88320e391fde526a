#pragma once

#include "db/Error.h"
#include "db/TraductorSql.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvora {

namespace odbc {
struct Entorno;
struct Sentencia;
// The layout of ODBC's TIMESTAMP_STRUCT, kept here so the header needs no
// ODBC include.
struct Fecha {
    short anio;
    unsigned short mes, dia, hora, minuto, segundo;
    unsigned int fraccion;
};
} // namespace odbc

// A forward-only result: positioned on the first row after the query, read by
// column name without regard to letter case, as the original recordsets were.
class Resultado {
public:
    explicit Resultado(std::shared_ptr<odbc::Sentencia> sentencia);
    ~Resultado();
    Resultado(Resultado &&) noexcept;
    Resultado &operator=(Resultado &&) noexcept;

    bool eof() const { return eof_; }
    void mueveSiguiente();
    int numeroCampos() const { return static_cast<int>(nombres_.size()); }
    const QString &nombreCampo(int indice) const { return nombres_[indice]; }
    // The column's ODBC data type (SQL_INTEGER, SQL_TYPE_TIMESTAMP, ...).
    short tipoCampo(int indice) const { return tipos_[indice]; }
    QVariant campo(int indice) const;
    QVariant campo(const QString &nombre) const;
    // Lets the rows go, the cursor closed; the columns stay described.
    void cierra();

private:
    void leeFila();

    std::shared_ptr<odbc::Sentencia> sentencia_;
    quint64 ejecucion_;
    std::vector<QString> nombres_;
    std::vector<short> tipos_;
    std::vector<short> escalas_;
    std::vector<QVariant> fila_;
    bool eof_ = true;
};

// Rows written by the data statements that stayed written: what a rolled
// back transaction or savepoint wrote is taken off again.
struct FilasOdbc {
    qint64 insertadas = 0;
    qint64 actualizadas = 0;
    qint64 borradas = 0;

    FilasOdbc operator-(const FilasOdbc &antes) const
    {
        return {insertadas - antes.insertadas, actualizadas - antes.actualizadas, borradas - antes.borradas};
    }
    FilasOdbc &operator+=(const FilasOdbc &otras)
    {
        insertadas += otras.insertadas;
        actualizadas += otras.actualizadas;
        borradas += otras.borradas;
        return *this;
    }
};

// The statement as built: each ? marker replaced by its value as the
// statement text would carry it.
QString ConValores(const QString &plantilla, const QVariantList &valores);

// A statement prepared once and run many times with bound values. Values are
// never pasted into the text, so data cannot change what the statement does.
// Where a connection writes a line per statement, when somebody listens.
using Bitacora = std::function<void(const QString &)>;

// Counts the schema changes made on a connection. A statement prepared
// before a change is prepared again before it runs: PostgreSQL refuses to run
// a cached plan whose result columns changed type.
using VersionEsquema = std::shared_ptr<quint64>;

class SentenciaPreparada {
public:
    SentenciaPreparada(std::shared_ptr<odbc::Sentencia> sentencia, QString plantilla,
                       QString enviada, std::shared_ptr<Bitacora> bitacora, VersionEsquema esquema,
                       bool esDefinicion, QList<int> fechasEnlazadas = {});

    qint64 ejecuta(const QVariantList &valores);
    Resultado consulta(const QVariantList &valores);
    // A statement of the program's own work (a staging table): its rows are
    // not counted and the log marks it and shows it without its values.
    void esAuxiliar();

private:
    void enlazaYEjecuta(const QVariantList &valores);
    // The values as the text sent takes them: the dates that the dialect
    // left to the program converted.
    QVariantList enviados(const QVariantList &valores) const;
    // The statement with its values, as built and as sent, for the log.
    std::pair<QString, QString> textos(const QVariantList &valores, const QVariantList &enviados) const;

    std::shared_ptr<odbc::Sentencia> sentencia_;
    QString plantilla_;
    QString enviada_;
    std::shared_ptr<Bitacora> bitacora_;
    VersionEsquema esquema_;
    quint64 preparadaEn_;
    bool esDefinicion_;
    QList<int> fechasEnlazadas_;
    bool auxiliar_ = false;
    qint64 FilasOdbc::*escritura_; // the counter its rows go to, or null
    std::vector<std::u16string> textos_;
    std::vector<qint64> enteros_;
    std::vector<double> reales_;
    std::vector<odbc::Fecha> fechas_;
    std::vector<long> indicadores_;
};

// Round trips that do not depend on the machine: statements sent to the
// engine, and commits (each statement outside a transaction, each COMMIT).
struct CuentasOdbc {
    quint64 sentencias = 0;
    quint64 confirmaciones = 0;
};

// One ODBC connection: the program's cnnBD.
class ConexionOdbc {
public:
    ConexionOdbc();
    ~ConexionOdbc();
    ConexionOdbc(const ConexionOdbc &) = delete;
    ConexionOdbc &operator=(const ConexionOdbc &) = delete;

    // Opens the ODBC data source with the given user and password (empty: the
    // data source's own). Throws Error.
    void abre(const QString &dataSource, const QString &usuario, const QString &clave);
    // Opens with a connection text ("DSN=...;Database=..."): a data source
    // and attributes that stand in for its own. Never with credentials.
    void abreConTexto(const QString &conexion);
    void cierra();
    bool abierta() const { return abierta_; }
    // Whether it is open on this data source with these credentials (kept
    // as a digest, never in the clear).
    bool abiertaCon(const QString &dataSource, const QString &usuario, const QString &clave) const;

    // Every later statement is written to this log.
    void fijaBitacora(Bitacora bitacora) { *bitacora_ = std::move(bitacora); }

    // Time-out in seconds of every later statement; 0 waits for ever.
    void fijaTiempoComando(qint32 segundos) { tiempoComando_ = segundos; }
    qint32 tiempoComando() const { return tiempoComando_; }

    // Seconds that a later opening waits for the server to answer; 0 leaves
    // it to the driver. An opening that fails once they are up throws
    // NoEspecificado with SQLSTATE HYT00.
    void fijaTiempoConexion(qint32 segundos) { tiempoConexion_ = segundos; }

    // Whoever waits with the caller while a server works: from the next
    // opening on, a watchdog of the connection's own (not on the embedded
    // engines) calls this from its thread every quarter second while a call
    // lasts, with the milliseconds waited so far; the caller's thread calls
    // it with 0 once the server answered. The calls themselves stay on the
    // caller's thread.
    void fijaEspera(std::function<void(qint64)> espera) { espera_ = std::move(espera); }

    // The engine's own product name ("DBMS Name").
    QString nombreDbms();
    Motor motor() const { return motor_; }

    // Statements in SQL Server's dialect. On SQLite and PostgreSQL they are
    // rewritten first (each text once per connection); the other engines
    // receive them unchanged.
    Resultado consulta(const QString &sql);
    qint64 ejecuta(const QString &sql);
    // Prepared once per statement template and kept for the connection's life.
    SentenciaPreparada &prepara(const QString &plantilla);
    // The same for a statement the program runs for its own ends (the
    // columns of a table), apart from the one a line runs with that text:
    // its rows are not counted and the log marks it, without its values.
    SentenciaPreparada &preparaAuxiliar(const QString &plantilla);

    // A data statement in the engine's own dialect, sent as written, logged
    // and its rows counted as the statements above count theirs.
    qint64 ejecutaPropio(const QString &sql);
    // A statement in the engine's own dialect on the program's own work
    // tables (a staging table): prepared once, its rows not counted, logged
    // as such without its values.
    qint64 ejecutaAuxiliar(const QString &sql, const QVariantList &valores);

    // Statements in the engine's own dialect, sent as written.
    Resultado consultaNativa(const QString &sql, const QVariantList &valores = {});
    qint64 ejecutaNativo(const QString &sql);

    // What this connection has sent so far.
    CuentasOdbc cuentas() const;
    // The rows its INSERT, UPDATE and DELETE statements wrote so far.
    FilasOdbc filas() const;

    void iniciaTransaccion();
    void confirma();
    void deshace();
    bool enTransaccion() const { return enTransaccion_; }

    // The preview: from here to terminaVistaPrevia (or the connection's
    // close) everything runs in one transaction that is then rolled back.
    // A statement outside the program's own transactions runs under a
    // savepoint of its own, so a failure undoes that statement only, as
    // autocommit would; the program's transactions become savepoints inside
    // it and nothing commits. For engines whose schema statements take part
    // in transactions (PostgreSQL). Throws, with nothing left switched on,
    // when the driver gives the whole transaction up after a failed
    // statement (psqlODBC unless at Protocol=7.4-0).
    void iniciaVistaPrevia();
    void terminaVistaPrevia();
    bool enVistaPrevia() const { return vistaPrevia_; }

    // Savepoints inside the open transaction, in the engine's own words.
    // Access has none.
    bool tienePuntosDeGuardado() const { return motor_ != Motor::Access; }
    void marcaPunto(const QString &nombre);
    void vuelveAPunto(const QString &nombre);
    void liberaPunto(const QString &nombre);

    // Driver description of a data source from the ODBC installer's files:
    // its entry under "ODBC Data Sources", else its own Driver key.
    static QString DescripcionControlador(const QString &dataSource);

private:
    std::shared_ptr<odbc::Sentencia> nuevaSentencia();
    Traduccion traduce(const QString &sql);
    SentenciaPreparada &preparaNativa(const QString &texto, const QString &plantilla = {},
                                      bool esDefinicion = false, const QList<int> &fechasEnlazadas = {},
                                      bool auxiliar = false);
    void terminaTransaccion(bool confirmar);
    // Rolls the open transaction back in the engine; the failure, if any.
    std::optional<Error> deshaceEnElMotor();
    void terminaPuntoDeTransaccion(bool confirmar);
    void conecta(const std::function<short(void *)> &conexion);
    // The connection's own statements (savepoints), never under a savepoint
    // of the preview.
    void directa(const QString &sql);

    std::shared_ptr<odbc::Entorno> entorno_;
    bool abierta_ = false;
    QByteArray credenciales_; // digest of the data source and credentials it was opened with
    bool enTransaccion_ = false;
    bool vistaPrevia_ = false;
    qint32 tiempoComando_ = 30;
    qint32 tiempoConexion_ = 30;
    std::function<void(qint64)> espera_;
    Motor motor_ = Motor::Otro;
    QString nombreDbms_;
    QHash<QString, std::shared_ptr<SentenciaPreparada>> preparadas_;
    QHash<QString, Traduccion> traducciones_;
    // The rows written when the open transaction and each savepoint began.
    FilasOdbc filasAlIniciar_;
    QHash<QString, FilasOdbc> filasEnPunto_;
    std::shared_ptr<Bitacora> bitacora_ = std::make_shared<Bitacora>();
    VersionEsquema esquema_ = std::make_shared<quint64>(0);
};

} // namespace kelvora
