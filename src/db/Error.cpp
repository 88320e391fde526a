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
// Extended codes carry the primary code in their low byte.
qint32 NumeroDeErrorSQLite(qint32 nativo, const QString &mensaje)
{
    // The checks that the SQLite dialect adds to enforce declared widths,
    // ranges and types fail as a too-long or too-big value or a failed
    // conversion does elsewhere.
    if (mensaje.contains(u"CHECK constraint failed: kelvora_ancho")
        || mensaje.contains(u"CHECK constraint failed: kelvora_rango"))
        return numero::FueraDeRango;
    if (mensaje.contains(u"CHECK constraint failed: kelvora_tipo"))
        return numero::ConversionFallida;
    switch (nativo & 0xff) {
    case 19: // SQLITE_CONSTRAINT
        return numero::ViolacionIntegridad;
    case 20: // SQLITE_MISMATCH
        return numero::ConversionFallida;
    case 3:  // SQLITE_PERM
    case 23: // SQLITE_AUTH
        return numero::PermisoDenegado;
    case 5: // SQLITE_BUSY: another connection holds the lock past the time-out
    case 6: // SQLITE_LOCKED
        return numero::TiempoAgotado;
    case 9: // SQLITE_INTERRUPT
        return numero::TiempoAgotado;
    case 18: // SQLITE_TOOBIG
        return numero::FueraDeRango;
    case 4:  // SQLITE_ABORT: the transaction was undone
    case 7:  // SQLITE_NOMEM
    case 8:  // SQLITE_READONLY
    case 10: // SQLITE_IOERR
    case 11: // SQLITE_CORRUPT
    case 13: // SQLITE_FULL
    case 14: // SQLITE_CANTOPEN
    case 17: // SQLITE_SCHEMA: the schema changed under the statement
    case 22: // SQLITE_NOLFS
    case 26: // SQLITE_NOTADB
        return numero::FallaDeLaBase;
    }
    if (mensaje.contains(u"constraint failed"))
        return numero::ViolacionIntegridad;
    if (mensaje.contains(u"no such table") || mensaje.contains(u"no such view"))
        return numero::ObjetoInexistente;
    // The message names the failure where the driver leaves the code out.
    if (mensaje.contains(u"database is locked") || mensaje.contains(u"database table is locked"))
        return numero::TiempoAgotado;
    if (mensaje.contains(u"readonly database") || mensaje.contains(u"disk is full")
        || mensaje.contains(u"disk I/O error") || mensaje.contains(u"malformed")
        || mensaje.contains(u"file is not a database"))
        return numero::FallaDeLaBase;
    // The transaction or savepoint that the statement counted on is gone:
    // the engine undid it after a failure. Plain SQLITE_ERROR otherwise.
    if (mensaje.contains(u"no transaction is active") || mensaje.contains(u"no such savepoint"))
        return numero::FallaDeLaBase;
    if ((nativo & 0xff) == 1) // SQLITE_ERROR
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
    {"42501", numero::PermisoDenegado},     // insufficient privilege (before class 42)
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
    // The database itself failed. 08001 stays unspecified: it is the refused
    // or unanswered opening that the connection and the login report.
    {"HYT00", numero::TiempoAgotado},       // ODBC time-out expired
    {"HYT01", numero::TiempoAgotado},       // ODBC connection time-out expired
    {"57014", numero::TiempoAgotado},       // statement cancelled by its time-out
    {"55P03", numero::TiempoAgotado},       // lock not available
    {"40P01", numero::TiempoAgotado},       // deadlock
    {"40001", numero::TiempoAgotado},       // serialization failure between sessions
    {"40", numero::FallaDeLaBase},          // the transaction was rolled back
    {"25", numero::FallaDeLaBase},          // invalid transaction state (a failed one included)
    {"3B", numero::FallaDeLaBase},          // savepoint lost with its transaction
    {"25006", numero::FallaDeLaBase},       // read-only transaction
    {"08003", numero::FallaDeLaBase},       // connection does not exist
    {"08006", numero::FallaDeLaBase},       // connection failure
    {"08007", numero::FallaDeLaBase},       // transaction state unknown
    {"08S01", numero::FallaDeLaBase},       // communication link failure
    {"53", numero::FallaDeLaBase},          // insufficient resources: disk full, memory
    {"57", numero::FallaDeLaBase},          // server shut down, crashed or not accepting
    {"58", numero::FallaDeLaBase},          // system and I/O errors
    {"XX", numero::FallaDeLaBase},          // internal error, corrupt data or index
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
