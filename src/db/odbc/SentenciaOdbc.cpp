/*
 * Wraps one ODBC statement handle, allocated on the session's connection handle and freed with the
 * object. prepara and ejecuta run a prepared text with values bound by enlaza, and ejecutaDirecta
 * runs a text once. columnas and then siguiente read the rows, converting each cell by the SQL
 * type reported for its column. The returns the code checks go through verifica, which throws an
 * Error built from the statement's diagnostics and lets SQL_NO_DATA pass.
 */
#include "db/odbc/SesionOdbc.h"

#include <QDateTime>

// Statements and their results through ODBC.

namespace kelvora::odbc {

namespace {

// Reads a text column in pieces the size of the 4096-character buffer, with as many SQLGetData
// calls as the driver needs, and sets nulo for SQL NULL.
QString TextoLargo(SQLHSTMT stmt, SQLUSMALLINT columna, bool &nulo)
{
    QString texto;
    SQLWCHAR trozo[4096];
    nulo = false;
    for (;;) {
        SQLLEN indicador = 0;
        const SQLRETURN r = SQLGetData(stmt, columna, SQL_C_WCHAR, trozo, sizeof trozo, &indicador);
        if (r == SQL_NO_DATA)
            break;
        // A failing call ends the value with what was read so far and raises nothing.
        if (!SQL_SUCCEEDED(r))
            return texto;
        if (indicador == SQL_NULL_DATA) {
            nulo = true;
            return {};
        }
        // The driver ends each piece with a terminator, so a full piece holds 4095 characters.
        // Example: 10000 characters left give an indicador of 20000 bytes, more than 4095
        // characters, so 4095 are kept and the loop calls again; SQL_NO_TOTAL also counts as a
        // full piece.
        const qsizetype cabe = qsizetype(std::size(trozo)) - 1;
        const qsizetype caracteres = (indicador == SQL_NO_TOTAL || indicador / 2 > cabe)
                                         ? cabe
                                         : qsizetype(indicador / 2);
        texto += Q(trozo, caracteres);
        // SQL_SUCCESS_WITH_INFO means the value was cut here and the next call continues it.
        if (r == SQL_SUCCESS)
            break;
    }
    return texto;
}

} // namespace

SentenciaOdbc::SentenciaOdbc(std::shared_ptr<SesionOdbc> sesion) : SentenciaMotor(sesion), odbc_(*sesion)
{
    // If this throws, the destructor does not run.
    Verifica(SQLAllocHandle(SQL_HANDLE_STMT, odbc_.dbc, &stmt_), SQL_HANDLE_DBC, odbc_.dbc, odbc_);
}

SentenciaOdbc::~SentenciaOdbc()
{
    if (stmt_ != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
}

SQLRETURN SentenciaOdbc::verifica(SQLRETURN r) const
{
    return Verifica(r, SQL_HANDLE_STMT, stmt_, odbc_);
}

void SentenciaOdbc::prepara(const QString &texto)
{
    std::u16string w = texto.toStdU16String();
    verifica(Espera(odbc_, [&] { return SQLPrepareW(stmt_, W(w), SQLINTEGER(w.size())); }));
}

void SentenciaOdbc::ejecutaDirecta(const QString &sql)
{
    std::u16string texto = sql.toStdU16String();
    // A negative tiempoComando keeps the driver's time-out; otherwise the time-out is set again
    // before each run and its return is ignored.
    if (odbc_.tiempoComando >= 0)
        SQLSetStmtAttr(stmt_, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(odbc_.tiempoComando)), 0);
    verifica(Espera(odbc_, [&] { return SQLExecDirectW(stmt_, W(texto), SQLINTEGER(texto.size())); }));
}

void SentenciaOdbc::ejecuta(const QVariantList &valores)
{
    enlaza(valores);
    if (odbc_.tiempoComando >= 0)
        SQLSetStmtAttr(stmt_, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(odbc_.tiempoComando)), 0);
    verifica(Espera(odbc_, [&] { return SQLExecute(stmt_); }));
}

void SentenciaOdbc::enlaza(const QVariantList &valores)
{
    // Drops the bindings of the previous run before the buffers below are reassigned.
    SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
    const auto n = size_t(valores.size());
    // The driver reads bound buffers at SQLExecute, so each value lives in a member vector sized
    // to n up front. Nothing resizes these vectors inside the loop, which would move the addresses
    // handed to the driver.
    textos_.assign(n, {});
    enteros_.assign(n, 0);
    reales_.assign(n, 0);
    fechas_.assign(n, {});
    indicadores_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const QVariant &v = valores[qsizetype(i)];
        const auto p = SQLUSMALLINT(i + 1);
        SQLRETURN r;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            enteros_[i] = v.toLongLong();
            r = SQLBindParameter(stmt_, p, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &enteros_[i], 0,
                                 &indicadores_[i]);
            break;
        case QMetaType::Double:
            reales_[i] = v.toDouble();
            r = SQLBindParameter(stmt_, p, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &reales_[i], 0,
                                 &indicadores_[i]);
            break;
        case QMetaType::QDateTime: {
            const QDateTime f = v.toDateTime();
            if (odbc_.motor == Motor::SQLite) {
                // SQLite keeps dates as text: bound as the text that the
                // dialect's conversions and getdate() write, so that every
                // date of the database has one form (the driver would write
                // a timestamp with milliseconds).
                textos_[i] = f.toString(u"yyyy-MM-dd HH:mm:ss").toStdU16String();
                // Byte length of the UTF-16 text: the 19 characters of the format give 38.
                indicadores_[i] = SQLLEN(textos_[i].size() * 2);
                r = SQLBindParameter(stmt_, p, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, textos_[i].size(), 0,
                                     W(textos_[i]), indicadores_[i], &indicadores_[i]);
                break;
            }
            // Seconds are the finest unit sent: fraction is 0, which matches the column size of
            // 19.
            fechas_[i] = {SQLSMALLINT(f.date().year()), SQLUSMALLINT(f.date().month()), SQLUSMALLINT(f.date().day()),
                          SQLUSMALLINT(f.time().hour()), SQLUSMALLINT(f.time().minute()),
                          SQLUSMALLINT(f.time().second()), 0};
            r = SQLBindParameter(stmt_, p, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0,
                                 &fechas_[i], 0, &indicadores_[i]);
            break;
        }
        default:
            textos_[i] = v.toString().toStdU16String();
            // A null variant binds as SQL_NULL_DATA; an empty text still declares a width of 1.
            indicadores_[i] = v.isNull() ? SQL_NULL_DATA : SQLLEN(textos_[i].size() * 2);
            r = SQLBindParameter(stmt_, p, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                 std::max<SQLULEN>(textos_[i].size(), 1), 0, W(textos_[i]),
                                 SQLLEN(textos_[i].size() * 2), &indicadores_[i]);
        }
        verifica(r);
    }
}

qint64 SentenciaOdbc::filasAfectadas()
{
    SQLLEN filas = 0;
    // A failed count reads as 0; whatever the driver reports, -1 included, passes through.
    if (!SQL_SUCCEEDED(SQLRowCount(stmt_, &filas)))
        return 0;
    return filas;
}

void SentenciaOdbc::cierraCursor()
{
    SQLFreeStmt(stmt_, SQL_CLOSE);
}

std::vector<ColumnaResultado> SentenciaOdbc::columnas()
{
    std::vector<ColumnaResultado> columnas;
    SQLSMALLINT cuantas = 0;
    SQLNumResultCols(stmt_, &cuantas);
    for (SQLUSMALLINT c = 1; c <= cuantas; ++c) {
        SQLWCHAR nombre[256];
        SQLSMALLINT largo = 0, tipo = 0, decimales = 0, nulable = 0;
        SQLULEN tamano = 0;
        verifica(SQLDescribeColW(stmt_, c, nombre, SQLSMALLINT(std::size(nombre)), &largo, &tipo, &tamano,
                                 &decimales, &nulable));
        // largo is the name's full length in characters and may exceed the buffer, so it is capped
        // at 255.
        columnas.push_back({Q(nombre, std::min<qsizetype>(largo, std::size(nombre) - 1)), tipo, decimales});
    }
    return columnas;
}

bool SentenciaOdbc::siguiente(const std::vector<ColumnaResultado> &columnas, std::vector<QVariant> &fila)
{
    const SQLRETURN r = SQLFetch(stmt_);
    if (r == SQL_NO_DATA)
        return false;
    verifica(r);
    // Every cell starts as an invalid QVariant and only a non-null read fills it, so SQL NULL
    // arrives as QVariant().
    fila.assign(columnas.size(), QVariant());
    // Columns are read left to right, the order ODBC requires of SQLGetData on unbound columns
    // unless the driver allows any order.
    for (size_t i = 0; i < columnas.size(); ++i) {
        const auto columna = SQLUSMALLINT(i + 1);
        SQLLEN indicador = 0;
        const short tipo = columnas[i].tipo;
        switch (tipo) {
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT: {
            qint64 valor = 0;
            verifica(SQLGetData(stmt_, columna, SQL_C_SBIGINT, &valor, 0, &indicador));
            if (indicador != SQL_NULL_DATA)
                fila[i] = QVariant::fromValue<qlonglong>(valor);
            break;
        }
        case SQL_DECIMAL:
        case SQL_NUMERIC:
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: {
            double valor = 0;
            verifica(SQLGetData(stmt_, columna, SQL_C_DOUBLE, &valor, 0, &indicador));
            if (indicador == SQL_NULL_DATA)
                break;
            // A decimal or numeric of scale 0 becomes qlonglong, with the double cut toward zero:
            // 42 in a numeric(10,0) reads as 42, and 42 in a numeric(10,2) reads as 42.0.
            const bool entero = (tipo == SQL_DECIMAL || tipo == SQL_NUMERIC) && columnas[i].escala == 0;
            fila[i] = entero ? QVariant::fromValue<qlonglong>(qint64(valor)) : QVariant(valor);
            break;
        }
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIMESTAMP:
        case SQL_DATETIME: {
            SQL_TIMESTAMP_STRUCT f{};
            verifica(SQLGetData(stmt_, columna, SQL_C_TYPE_TIMESTAMP, &f, sizeof f, &indicador));
            if (indicador != SQL_NULL_DATA)
                fila[i] = QDateTime(QDate(f.year, f.month, f.day),
                                    QTime(f.hour, f.minute, f.second, int(f.fraction / 1000000)));
            break;
        }
        // Text, and any type not listed above, is read through TextoLargo in UTF-16 pieces.
        default: {
            bool nulo = false;
            const QString texto = TextoLargo(stmt_, columna, nulo);
            if (!nulo)
                fila[i] = texto;
        }
        }
    }
    return true;
}

} // namespace kelvora::odbc
