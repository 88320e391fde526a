#pragma once

#include "db/Vigia.h"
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
    // Tells whoever waits with the caller how long a server keeps a call
    // (Conexion::fijaEspera); none on the embedded engines.
    std::unique_ptr<Vigia> vigia;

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

// A text as the wide-character calls take it, and back.
inline SQLWCHAR *W(std::u16string &texto)
{
    return reinterpret_cast<SQLWCHAR *>(texto.data());
}

inline QString Q(const SQLWCHAR *texto, qsizetype largo)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(texto), largo);
}

// Throws the error of a call that failed; SQL_NO_DATA is no failure.
SQLRETURN Verifica(SQLRETURN r, SQLSMALLINT tipo, SQLHANDLE manejador, const Sesion &sesion);

// A call that waits for the engine, watched while a server works on it.
template <typename Funcion>
SQLRETURN Espera(SesionOdbc &entorno, Funcion llamada)
{
    if (!entorno.vigia)
        return llamada();
    return entorno.vigia->vigila(llamada);
}

// Opens a data source with the given user and password (empty: the data
// source's own), or with a connection text. Throws Error.
std::shared_ptr<Sesion> AbreOrigen(const QString &dataSource, const QString &usuario, const QString &clave,
                                   const AjustesDeApertura &ajustes);
std::shared_ptr<Sesion> AbreConTexto(const QString &conexion, const AjustesDeApertura &ajustes);

// Driver description of a data source from the ODBC installer's files.
QString DescripcionControlador(const QString &dataSource);

} // namespace kelvora::odbc
