#pragma once

#include "db/Error.h"
#include "db/Sesion.h"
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

// A forward-only result: positioned on the first row after the query, read by
// column name without regard to letter case, as the original recordsets were.
class Resultado {
public:
    explicit Resultado(std::shared_ptr<SentenciaMotor> sentencia);
    ~Resultado();
    Resultado(Resultado &&) noexcept;
    Resultado &operator=(Resultado &&) noexcept;

    bool eof() const { return eof_; }
    void mueveSiguiente();
    int numeroCampos() const { return static_cast<int>(columnas_.size()); }
    const QString &nombreCampo(int indice) const { return columnas_[indice].nombre; }
    // The column's ODBC data type (SQL_INTEGER, SQL_TYPE_TIMESTAMP, ...).
    short tipoCampo(int indice) const { return columnas_[indice].tipo; }
    QVariant campo(int indice) const;
    QVariant campo(const QString &nombre) const;
    // Lets the rows go, the cursor closed; the columns stay described.
    void cierra();

private:
    void leeFila();

    std::shared_ptr<SentenciaMotor> sentencia_;
    quint64 ejecucion_;
    std::vector<ColumnaResultado> columnas_;
    std::vector<QVariant> fila_;
    bool eof_ = true;
};

// The statement as built: each ? marker replaced by its value as the
// statement text would carry it.
QString ConValores(const QString &plantilla, const QVariantList &valores);

// Where a connection writes a line per statement, when somebody listens.
using Bitacora = std::function<void(const QString &)>;

// Counts the schema changes made on a connection. A statement prepared
// before a change is prepared again before it runs: PostgreSQL refuses to run
// a cached plan whose result columns changed type.
using VersionEsquema = std::shared_ptr<quint64>;

// A statement prepared once and run many times with bound values. Values are
// never pasted into the text, so data cannot change what the statement does.
class SentenciaPreparada {
public:
    SentenciaPreparada(std::shared_ptr<SentenciaMotor> sentencia, QString plantilla, QString enviada,
                       std::shared_ptr<Bitacora> bitacora, VersionEsquema esquema, bool esDefinicion,
                       QList<int> fechasEnlazadas = {});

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

    std::shared_ptr<SentenciaMotor> sentencia_;
    QString plantilla_;
    QString enviada_;
    std::shared_ptr<Bitacora> bitacora_;
    VersionEsquema esquema_;
    quint64 preparadaEn_;
    bool esDefinicion_;
    QList<int> fechasEnlazadas_;
    bool auxiliar_ = false;
    qint64 FilasEscritas::*escritura_; // the counter its rows go to, or null
};

// The program's connection (cnnBD): SQLite files through SQLite's own
// library, every other engine through its ODBC driver. The statements, the
// log, the counts and the preview are alike for both; the engine's own work
// is its session's.
class Conexion {
public:
    Conexion();
    ~Conexion();
    Conexion(const Conexion &) = delete;
    Conexion &operator=(const Conexion &) = delete;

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
    CuentasDeEnvio cuentas() const;
    // The rows its INSERT, UPDATE and DELETE statements wrote so far.
    FilasEscritas filas() const;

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
    std::shared_ptr<SentenciaMotor> nuevaSentencia();
    Traduccion traduce(const QString &sql);
    SentenciaPreparada &preparaNativa(const QString &texto, const QString &plantilla = {},
                                      bool esDefinicion = false, const QList<int> &fechasEnlazadas = {},
                                      bool auxiliar = false);
    void terminaTransaccion(bool confirmar);
    void terminaPuntoDeTransaccion(bool confirmar);
    // Takes the session just opened.
    void usa(std::shared_ptr<Sesion> sesion);
    // The connection's own statements (savepoints), never under a savepoint
    // of the preview.
    void directa(const QString &sql);

    std::shared_ptr<Sesion> sesion_;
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
    FilasEscritas filasAlIniciar_;
    QHash<QString, FilasEscritas> filasEnPunto_;
    std::shared_ptr<Bitacora> bitacora_ = std::make_shared<Bitacora>();
    VersionEsquema esquema_ = std::make_shared<quint64>(0);
};

// In a preview a statement outside the program's transactions runs under a
// savepoint of its own: a failure undoes that statement only, as autocommit
// would have, and the preview's transaction goes on. The statement's own
// error is what the caller sees.
template <typename Funcion>
auto Protegida(Sesion &sesion, Funcion funcion)
{
    if (!sesion.protegeSentencias)
        return funcion();
    sesion.directa(QStringLiteral("SAVEPOINT kelvora_sentencia"));
    try {
        auto resultado = funcion();
        sesion.directa(QStringLiteral("RELEASE SAVEPOINT kelvora_sentencia"));
        return resultado;
    } catch (const Error &) {
        try {
            sesion.directa(QStringLiteral("ROLLBACK TO SAVEPOINT kelvora_sentencia"));
            sesion.directa(QStringLiteral("RELEASE SAVEPOINT kelvora_sentencia"));
        } catch (const Error &) {
            // The connection is gone: nothing it did is kept anyway.
        }
        throw;
    }
}

} // namespace kelvora
