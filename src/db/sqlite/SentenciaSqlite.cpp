/*
 * Prepares, runs and reads SQLite statements so that each answer matches SQLite's ODBC driver.
 * prepara compiles the first statement of a text and either rejects the rest or marks the whole
 * text to run as a script. ejecuta binds the values and calls recorre, which steps the statement
 * to its end at once, describing the columns and converting every row into resultado_. siguiente
 * then only hands out the kept rows in order, and cierraCursor drops them. Each run first calls
 * the session's antesDeEjecutar, so with autocommit off a transaction opens with the first
 * statement.
 */
#include "db/sqlite/SesionSqlite.h"

#include <QDateTime>
#include <QRegularExpression>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdlib>

// Statements and their results through SQLite's own library, answering as
// SQLite's ODBC driver answers: its column types, its conversions of the
// stored values, its rows counted.

namespace kelvora::sqlite {

namespace {

// The driver runs several statements of one text only when the first
// defines the schema; the others it refuses.
bool EsDeDatos(const QString &palabra)
{
    static const QStringList datos{u"SELECT"_qs, u"INSERT"_qs, u"UPDATE"_qs, u"DELETE"_qs, u"REPLACE"_qs,
                                   u"WITH"_qs,   u"VALUES"_qs, u"PRAGMA"_qs, u"EXPLAIN"_qs};
    // The match is case-sensitive, so only a word in capitals counts as a data statement.
    return datos.contains(palabra);
}

// The ODBC type that the driver gives a declared column type.
short TipoDeclarado(const QByteArray &declarado)
{
    const QByteArray t = declarado.toLower();
    // Checked before "int", which would otherwise claim any type beginning "inter" as an integer.
    if (t.startsWith("inter"))
        return SQL_VARCHAR;
    if (t.startsWith("int") || t.startsWith("mediumint"))
        return SQL_INTEGER;
    if (t.startsWith("numeric") || t.startsWith("float") || t.startsWith("double") || t.startsWith("real"))
        return SQL_DOUBLE;
    if (t.startsWith("tinyint"))
        return SQL_TINYINT;
    if (t.startsWith("smallint"))
        return SQL_SMALLINT;
    // The timestamp and datetime prefixes come before "time" and "date", since "time" alone would
    // also match "timestamp".
    if (t.startsWith("timestamp") || t.startsWith("datetime"))
        return SQL_TYPE_TIMESTAMP;
    if (t.startsWith("time"))
        return SQL_TYPE_TIME;
    if (t.startsWith("date"))
        return SQL_TYPE_DATE;
    if (t.startsWith("text") || t.startsWith("memo") || t.startsWith("longvarchar"))
        return SQL_LONGVARCHAR;
    if (t.startsWith("bool") || t.startsWith("bit"))
        return SQL_BIT;
    if (t.startsWith("bigint"))
        return SQL_BIGINT;
    if (t.startsWith("blob"))
        return SQL_BINARY;
    if (t.startsWith("varbinary"))
        return SQL_VARBINARY;
    if (t.startsWith("longvarbinary"))
        return SQL_LONGVARBINARY;
    // Any declared type that no prefix matches, and a type beginning "inter", is reported as text.
    return SQL_VARCHAR;
}

// A column without a declared type (an expression) takes the type of its
// value in the first row.
short TipoDelValor(int tipo)
{
    switch (tipo) {
    case SQLITE_INTEGER:
        return SQL_INTEGER;
    case SQLITE_FLOAT:
        return SQL_DOUBLE;
    case SQLITE_BLOB:
        return SQL_BINARY;
    default:
        // SQLITE_TEXT, and SQLITE_NULL when there is no first row to look at, both give text.
        return SQL_VARCHAR;
    }
}

// A date as the driver reads stored text: "yyyy-mm-dd" or "mm/dd/yyyy",
// then an optional time "hh:mm[:ss[.fraction]]"; nothing else.
QVariant Fecha(const QString &texto)
{
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{1,4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d+))?)?)?$"));
    static const QRegularExpression barras(QStringLiteral(
        "^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:[ T](\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d+))?)?)?$"));
    const QString t = texto.trimmed();
    int anio = 0, mes = 0, dia = 0;
    QRegularExpressionMatch m = iso.match(t);
    if (m.hasMatch()) {
        anio = m.captured(1).toInt();
        mes = m.captured(2).toInt();
        dia = m.captured(3).toInt();
    } else if (m = barras.match(t); m.hasMatch()) {
        mes = m.captured(1).toInt();
        dia = m.captured(2).toInt();
        anio = m.captured(3).toInt();
    } else {
        return {};
    }
    const QDate fecha(anio, mes, dia);
    // Missing time groups read as 0, so a bare date is midnight. The fraction is padded and cut to
    // milliseconds: ".5" gives 500 and ".123456" gives 123.
    const QTime hora(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                     (m.captured(7) + u"000"_qs).left(3).toInt());
    // Out-of-range parts, such as month 13 or minute 60, make the value NULL rather than an error.
    if (!fecha.isValid() || !hora.isValid())
        return {};
    return QDateTime(fecha, hora);
}

// The value of a column as the driver gives it for the column's type: it
// reads the stored value as text, so a number keeps the 15 digits SQLite
// writes, and text that is no number or date is NULL.
QVariant Valor(sqlite3_stmt *stmt, int i, short tipo)
{
    const int guardado = sqlite3_column_type(stmt, i);
    if (guardado == SQLITE_NULL)
        return {};
    const auto texto = [&] {
        return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i));
    };
    const auto hexadecimal = [&] {
        return QString::fromLatin1(
            QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i))
                .toHex()
                .toUpper());
    };
    switch (tipo) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: {
        if (guardado == SQLITE_INTEGER)
            return QVariant::fromValue<qlonglong>(sqlite3_column_int64(stmt, i));
        if (guardado == SQLITE_FLOAT)
            return QVariant::fromValue<qlonglong>(qint64(sqlite3_column_double(stmt, i)));
        const QByteArray t = texto();
        char *fin = nullptr;
        // Base 0 follows C prefixes: "0x1F" reads as hexadecimal and "010" as octal. Only a
        // leading number is needed, so "12abc" gives 12, while "abc" consumes nothing and gives
        // NULL.
        const qlonglong valor = std::strtoll(t.constData(), &fin, 0);
        return fin == t.constData() ? QVariant() : QVariant::fromValue(valor);
    }
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: {
        if (guardado == SQLITE_INTEGER)
            return double(sqlite3_column_int64(stmt, i));
        // A stored float is written with 15 significant digits and parsed back, so the value
        // carries only the digits the text form keeps.
        const QByteArray t = guardado == SQLITE_FLOAT ? QByteArray::number(sqlite3_column_double(stmt, i), 'g', 15)
                                                      : texto();
        char *fin = nullptr;
        const double valor = std::strtod(t.constData(), &fin);
        return fin == t.constData() ? QVariant() : QVariant(valor);
    }
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
        // Only stored text is parsed as a date; a stored number in a date column is NULL.
        return guardado == SQLITE_TEXT ? Fecha(QString::fromUtf8(texto())) : QVariant();
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        // Binary columns come back as uppercase hexadecimal with no prefix.
        return hexadecimal();
    // Time columns, like every type not listed, come back as text. A blob in such a column is
    // shown as an X'..' literal.
    default:
        if (guardado == SQLITE_BLOB)
            return QStringLiteral("X'%1'").arg(hexadecimal());
        return QString::fromUtf8(texto());
    }
}

} // namespace

SentenciaSqlite::SentenciaSqlite(std::shared_ptr<SesionSqlite> sesion) : SentenciaMotor(sesion), sqlite_(*sesion) {}

SentenciaSqlite::~SentenciaSqlite()
{
    libera();
}

void SentenciaSqlite::libera()
{
    // Finalizing a null statement does nothing, so libera may run before any prepare and more than
    // once.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
}

void SentenciaSqlite::prepara(const QString &texto)
{
    libera();
    guion_ = false;
    texto_ = texto.toUtf8();
    const QString palabra = PrimeraPalabra(texto);
    // Rows are counted from the first word only; any other statement leaves filas_ at 0.
    cuentaFilas_ = palabra == u"INSERT" || palabra == u"UPDATE" || palabra == u"DELETE" || palabra == u"REPLACE";
    const char *resto = nullptr;
    // resto is set to the text after the first complete statement, so a non-blank tail means the
    // text holds more than one statement.
    if (const int r = sqlite3_prepare_v3(sqlite_.db, texto_.constData(), int(texto_.size()),
                                         SQLITE_PREPARE_PERSISTENT, &stmt_, &resto);
        r != SQLITE_OK)
        throw sqlite_.error(r);
    if (QByteArray(resto).trimmed().isEmpty())
        return;
    // The compiled first statement is dropped. A multi-statement text is either refused or later
    // run whole through the session.
    libera();
    if (EsDeDatos(palabra)) {
        const QString rechazo = u"[SQLite]only one SQL statement allowed"_qs;
        throw Error(NumeroDeErrorOdbc(Motor::SQLite, u"HY000"_qs, -1, rechazo), rechazo, u"HY000"_qs, -1,
                    sqlite_.nombreDbms);
    }
    // With guion_ set, stmt_ is null and ejecuta hands the whole text to the session instead.
    guion_ = true;
}

void SentenciaSqlite::ejecutaDirecta(const QString &texto)
{
    prepara(texto);
    ejecuta({});
}

void SentenciaSqlite::ejecuta(const QVariantList &valores)
{
    // Runs before any reset so that a failure to begin the transaction leaves the previous results
    // unread rather than half-cleared.
    sqlite_.antesDeEjecutar();
    filas_ = 0;
    columnas_.clear();
    resultado_.clear();
    siguiente_ = 0;
    if (guion_) {
        sqlite_.ejecuta(QString::fromUtf8(texto_));
        return;
    }
    // No statement is prepared (for example after a text that compiled to nothing), so there is
    // nothing to run.
    if (!stmt_)
        return;
    sqlite3_reset(stmt_);
    // Reset and clear come first, so no value bound on an earlier run carries over into this one.
    sqlite3_clear_bindings(stmt_);
    for (int i = 0; i < valores.size(); ++i) {
        const QVariant &v = valores[i];
        // SQLite numbers parameters from 1.
        const int p = i + 1;
        int r;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        // A ULongLong is not listed here, so it falls to the default case and is bound as text.
        case QMetaType::UInt:
        case QMetaType::Bool:
            r = sqlite3_bind_int64(stmt_, p, v.toLongLong());
            break;
        case QMetaType::Double:
            r = sqlite3_bind_double(stmt_, p, v.toDouble());
            break;
        case QMetaType::QDateTime: {
            // Bound as the text that the dialect's conversions and getdate()
            // write, so that every date of the database has one form.
            const QByteArray fecha = v.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss").toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since the QByteArray dies at the end
            // of this case.
            r = sqlite3_bind_text(stmt_, p, fecha.constData(), int(fecha.size()), SQLITE_TRANSIENT);
            break;
        }
        default:
            if (v.isNull()) {
                r = sqlite3_bind_null(stmt_, p);
            } else {
                const QByteArray texto = v.toString().toUtf8();
                r = sqlite3_bind_text(stmt_, p, texto.constData(), int(texto.size()), SQLITE_TRANSIENT);
            }
        }
        if (r != SQLITE_OK)
            throw sqlite_.error(r);
    }
    recorre();
}

void SentenciaSqlite::recorre()
{
    const int cuantas = sqlite3_column_count(stmt_);
    // Columns are described at the first row, so an expression column takes the type of its first
    // value. With no rows, describe(false) makes such columns text.
    const auto describe = [&](bool conFila) {
        for (int i = 0; i < cuantas; ++i) {
            QString nombre = QString::fromUtf8(sqlite3_column_name(stmt_, i));
            if (!sqlite_.nombresLargos)
                nombre = nombre.mid(nombre.lastIndexOf(u'.') + 1);
            const char *declarado = sqlite3_column_decltype(stmt_, i);
            const short tipo = declarado ? TipoDeclarado(declarado)
                                         : TipoDelValor(conFila ? sqlite3_column_type(stmt_, i) : SQLITE_NULL);
            columnas_.push_back({nombre, tipo, 0});
        }
    };
    for (;;) {
        const int r = sqlite3_step(stmt_);
        if (r == SQLITE_DONE)
            break;
        if (r != SQLITE_ROW) {
            // The error is built before the reset so that it reads the message of the failed step.
            // Partial rows are dropped, so a failed run leaves nothing to read.
            const Error fallo = sqlite_.error(r);
            sqlite3_reset(stmt_);
            resultado_.clear();
            columnas_.clear();
            throw fallo;
        }
        if (columnas_.empty())
            describe(true);
        std::vector<QVariant> fila(static_cast<size_t>(cuantas));
        for (int i = 0; i < cuantas; ++i)
            fila[size_t(i)] = Valor(stmt_, i, columnas_[size_t(i)].tipo);
        resultado_.push_back(std::move(fila));
    }
    if (columnas_.empty())
        describe(false);
    if (cuentaFilas_)
        filas_ = sqlite3_changes(sqlite_.db);
    // Resetting at the end ends the statement's read, and ejecuta can run it again with new
    // values.
    sqlite3_reset(stmt_);
}

bool SentenciaSqlite::siguiente(const std::vector<ColumnaResultado> &, std::vector<QVariant> &fila)
{
    if (siguiente_ >= resultado_.size())
        return false;
    // Each row is moved out and served only once; the columns argument is not needed, because the
    // values were converted in recorre.
    fila = std::move(resultado_[siguiente_++]);
    return true;
}

void SentenciaSqlite::cierraCursor()
{
    // Only the remaining rows go; the columns and filas_ stay readable.
    resultado_.clear();
    siguiente_ = 0;
}

} // namespace kelvora::sqlite
