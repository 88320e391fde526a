#pragma once

#include "db/HiloDeEspera.h"
#include "db/Sesion.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace kelvora::odbc {

// Environment and connection handles of one opening through a driver.
class SesionOdbc final : public Sesion {
public:
    ~SesionOdbc() override;

    std::shared_ptr<SentenciaMotor> nuevaSentencia() override;
    void fijaAutocommit(bool activo) override;
    std::optional<Error> confirmaEnMotor() override;
    std::optional<Error> deshaceEnMotor() override;

    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool conectado = false;
    // Whoever waits with the caller while a server works (Conexion::fijaEspera),
    // and the thread that then makes the calls that wait.
    std::function<void(qint64)> espera;
    std::unique_ptr<HiloDeEspera> hilo;

private:
    // Ends the transaction with a commit or a rollback; whether it went.
    bool termina(SQLSMALLINT como);
};

// A statement handle of the session.
class SentenciaOdbc final : public SentenciaMotor {
public:
    explicit SentenciaOdbc(std::shared_ptr<SesionOdbc> sesion);
    ~SentenciaOdbc() override;

    void prepara(const QString &texto) override;
    void ejecuta(const QVariantList &valores) override;
    void ejecutaDirecta(const QString &texto) override;
    qint64 filasAfectadas() override;
    std::vector<ColumnaResultado> columnas() override;
    bool siguiente(const std::vector<ColumnaResultado> &columnas, std::vector<QVariant> &fila) override;
    void cierraCursor() override;

private:
    void enlaza(const QVariantList &valores);
    // Throws the driver's error for a call that failed.
    SQLRETURN verifica(SQLRETURN r) const;

    SesionOdbc &odbc_;
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
    std::vector<std::u16string> textos_;
    std::vector<qint64> enteros_;
    std::vector<double> reales_;
    std::vector<TIMESTAMP_STRUCT> fechas_;
    std::vector<SQLLEN> indicadores_;
};

// Builds the error from the driver's diagnostic records: the first record
// gives SQLSTATE and native code, the description joins every message.
Error ErrorDe(SQLSMALLINT tipo, SQLHANDLE manejador, Motor motor, const QString &nombreMotor);

// Throws the error of a call that failed; SQL_NO_DATA is no failure.
SQLRETURN Verifica(SQLRETURN r, SQLSMALLINT tipo, SQLHANDLE manejador, const Sesion &sesion);

// A call that waits for the engine. On a server, when somebody waits with
// the caller, it is made on the connection's own thread, so that the
// caller's thread stays alive meanwhile; the embedded engines have no server
// to wait for, and their calls stay on the caller's thread at full speed.
template <typename Funcion>
SQLRETURN Espera(SesionOdbc &entorno, Funcion llamada)
{
    if (!entorno.espera || entorno.motor == Motor::SQLite || entorno.motor == Motor::Access)
        return llamada();
    if (!entorno.hilo)
        entorno.hilo = std::make_unique<HiloDeEspera>();
    return entorno.hilo->ejecuta(llamada, entorno.espera);
}

// Opens a data source with the given user and password (empty: the data
// source's own), or with a connection text. Throws Error.
std::shared_ptr<Sesion> AbreOrigen(const QString &dataSource, const QString &usuario, const QString &clave,
                                   const AjustesDeApertura &ajustes);
std::shared_ptr<Sesion> AbreConTexto(const QString &conexion, const AjustesDeApertura &ajustes);

// Driver description of a data source from the ODBC installer's files.
QString DescripcionControlador(const QString &dataSource);

} // namespace kelvora::odbc
