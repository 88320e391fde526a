#include "db/Error.h"

namespace kelvora {

Error::Error(qint32 numero, QString descripcion, QString sqlstate, qint32 nativo, QString motor)
    : numero_(numero), descripcion_(std::move(descripcion)), sqlstate_(std::move(sqlstate)),
      nativo_(nativo), motor_(std::move(motor)),
      utf8_(QStringLiteral("%1: %2").arg(numero_).arg(descripcion_).toUtf8())
{
}

Motor MotorDeNombre(const QString &nombreDbms)
{
    const QString nombre = nombreDbms.toUpper();
    if (nombre.contains(u"ACCESS"))
        return Motor::Access;
    if (nombre.contains(u"SQLITE"))
        return Motor::SQLite;
    if (nombre.contains(u"POSTGRES"))
        return Motor::PostgreSQL;
    if (nombre.contains(u"ORACLE"))
        return Motor::Oracle;
    if (nombre.contains(u"SQL SERVER"))
        return Motor::SqlServer;
    return Motor::Otro;
}

namespace {

// sqliteodbc reports every failure as HY000 and puts SQLite's own result code
// in the native error, so the class has to come from that code and the text.
qint32 NumeroDeErrorSQLite(qint32 nativo, const QString &mensaje)
{
    constexpr qint32 SQLITE_ERROR = 1;
    constexpr qint32 SQLITE_CONSTRAINT = 19;
    constexpr qint32 SQLITE_MISMATCH = 20;
    if (nativo == SQLITE_CONSTRAINT || mensaje.contains(u"constraint failed"))
        return numero::ViolacionIntegridad;
    if (mensaje.contains(u"no such table") || mensaje.contains(u"no such view"))
        return numero::ObjetoInexistente;
    if (nativo == SQLITE_MISMATCH)
        return numero::ConversionFallida;
    if (nativo == SQLITE_ERROR)
        return numero::ComandoRechazado;
    return numero::NoEspecificado;
}

struct FilaEstado {
    const char *estado; // SQLSTATE, or its two-character class
    qint32 numero;
};

// SQLSTATEs of psqlODBC, FreeTDS and other standard drivers. Exact states are
// looked up before classes.
constexpr FilaEstado kEstados[] = {
    {"42P01", numero::ObjetoInexistente},   // PostgreSQL: relation does not exist
    {"42S02", numero::ObjetoInexistente},   // ODBC: base table or view not found
    {"42601", numero::ComandoRechazado},    // syntax error
    {"42P07", numero::ComandoRechazado},    // table or index exists
    {"42701", numero::ComandoRechazado},    // column exists
    {"42703", numero::ComandoRechazado},    // column missing
    {"42704", numero::ComandoRechazado},    // index missing on drop
    {"42710", numero::ComandoRechazado},    // constraint exists
    {"42P16", numero::ComandoRechazado},    // invalid table definition (second primary key)
    {"42804", numero::ComandoRechazado},    // datatype mismatch in a definition
    {"0A000", numero::ComandoRechazado},    // feature not supported
    {"2BP01", numero::ComandoRechazado},    // other objects still depend on it (drop refused)
    {"42", numero::ComandoRechazado},       // any other rejected statement (ODBC 42000, 42Sxx)
    {"23", numero::ViolacionIntegridad},    // key, foreign key, not null, check
    {"28000", numero::AutenticacionFallida},
    {"28P01", numero::AutenticacionFallida},
    {"22001", numero::FueraDeRango},        // text longer than the column
    {"22003", numero::FueraDeRango},        // number out of range
    {"22008", numero::FueraDeRango},        // date out of range
    {"22P02", numero::ConversionFallida},   // text that is not a number
    {"22007", numero::ConversionFallida},   // text that is not a date
    {"22018", numero::ConversionFallida},   // invalid character value for cast
    {"07002", numero::ParametroFaltante},
};

} // namespace

qint32 NumeroDeErrorOdbc(Motor motor, const QString &sqlstate, qint32 nativo,
                         const QString &mensaje)
{
    if (motor == Motor::SQLite && sqlstate == u"HY000")
        return NumeroDeErrorSQLite(nativo, mensaje);
    // psqlODBC reports a refused login as 08001 and names the cause only in the text.
    if (sqlstate == u"08001"
        && (mensaje.contains(u"password authentication failed")
            || (mensaje.contains(u"role \"") && mensaje.contains(u"does not exist"))))
        return numero::AutenticacionFallida;
    for (const FilaEstado &fila : kEstados)
        if (sqlstate == QLatin1String(fila.estado))
            return fila.numero;
    for (const FilaEstado &fila : kEstados)
        if (qstrlen(fila.estado) == 2 && sqlstate.startsWith(QLatin1String(fila.estado)))
            return fila.numero;
    return numero::NoEspecificado;
}

} // namespace kelvora
