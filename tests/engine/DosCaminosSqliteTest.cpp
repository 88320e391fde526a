/*
 * Opens the same SQLite data source twice, first through its ODBC driver and then natively, and
 * runs the same statements on both. The statements are reads, writes, bad and multi-statement
 * text, and bound values. Each outcome becomes text: the column names and types, each value with
 * its Qt type name, the row count, or the error's number, SQLSTATE, native code and description.
 * Writes run inside a transaction that is undone, so the native side starts from the rows the
 * driver side saw. The driver's text is the expected one and must match exactly.
 */
#include "engine/EntornoOdbc.h"
#include "db/Conexion.h"

#include <QFile>

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// The same SQLite file through the driver and through SQLite's own library:
// the same columns, types, values, rows counted and errors.
class DosCaminosSqlite : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set only around the first opening, so that this connection alone takes the driver path.
        // Clearing it before the second opening keeps that one native.
        qputenv("KELVORA_SQLITE_POR_ODBC", "1");
        controlador.abre(kDsnSQLite, {}, {});
        qunsetenv("KELVORA_SQLITE_POR_ODBC");
        nativa.abre(kDsnSQLite, {}, {});
        // Both paths must report the same DBMS name, and the native one must be SQLite, or the
        // comparisons below would be between different engines.
        ASSERT_EQ(nativa.nombreDbms(), controlador.nombreDbms());
        ASSERT_EQ(nativa.motor(), Motor::SQLite);
    }

    // What a statement gives on a connection, written out: each column's
    // name and type, each value with its type, or the error.
    static QString Respuesta(Conexion &cnn, const QString &sql, const QVariantList &valores = {})
    {
        QString texto;
        try {
            // Anything whose trimmed text does not start with SELECT, in any case, counts as a
            // write and answers with its row count. It runs through ejecutaNativo without values
            // and ejecutaAuxiliar with them. So "SELEC 1" and "ROLLBACK" land here too and report
            // a count or an error.
            if (!sql.trimmed().startsWith(u"SELECT", Qt::CaseInsensitive))
                return QStringLiteral("%1 filas").arg(valores.isEmpty() ? cnn.ejecutaNativo(sql)
                                                                        : cnn.ejecutaAuxiliar(sql, valores));
            Resultado r = cnn.consultaNativa(sql, valores);
            // The header comes first, one "name:type " pair per column, then one line per row.
            for (int i = 0; i < r.numeroCampos(); ++i)
                texto += QStringLiteral("%1:%2 ").arg(r.nombreCampo(i)).arg(r.tipoCampo(i));
            for (; !r.eof(); r.mueveSiguiente()) {
                texto += u'\n';
                for (int i = 0; i < r.numeroCampos(); ++i) {
                    const QVariant v = r.campo(i);
                    // A value whose Qt type differs between the two paths, such as an integer on
                    // one and a string of the same digits on the other, makes the texts differ
                    // even when the digits match.
                    texto += v.isNull() ? QStringLiteral("NULL ")
                                        : QStringLiteral("%1(%2) ").arg(v.typeName(), v.toString());
                }
            }
        } catch (const Error &e) {
            // The error is appended after whatever header or rows were already written, so the
            // point where it happened must match too.
            texto += QStringLiteral("error %1 %2 %3 %4").arg(e.numero()).arg(e.sqlstate()).arg(e.nativo()).arg(e.descripcion());
        }
        return texto;
    }

    // A statement that writes runs in a transaction undone after it, so
    // that both ways find the same rows.
    static QString Deshecha(Conexion &cnn, const QString &sql, const QVariantList &valores)
    {
        // Unlike Respuesta, this check is case sensitive and untrimmed. Only text beginning
        // exactly with SELECT or ROLLBACK skips the wrapping transaction, and a bare ROLLBACK
        // inside it would end that transaction itself.
        if (sql.startsWith(u"SELECT") || sql.startsWith(u"ROLLBACK"))
            return Respuesta(cnn, sql, valores);
        cnn.iniciaTransaccion();
        const QString respuesta = Respuesta(cnn, sql, valores);
        // Undoing after each statement keeps the table as the inserts left it, so the native run
        // that follows finds the same rows.
        cnn.deshace();
        return respuesta;
    }

    void igual(const QString &sql, const QVariantList &valores = {})
    {
        // The driver's answer is taken first and stands as the expected one. On a mismatch the
        // statement is printed with the failure.
        const QString esperada = Deshecha(controlador, sql, valores);
        EXPECT_EQ(Deshecha(nativa, sql, valores).toStdString(), esperada.toStdString()) << sql.toStdString();
    }

    // controlador is opened with the driver variable set and nativa without it, both on the same
    // data source.
    Conexion controlador, nativa;
};

TEST_F(DosCaminosSqlite, LasMismasRespuestas)
{
    // Dropping first gives a clean table even if an earlier run left one behind.
    controlador.ejecutaNativo(QStringLiteral("DROP TABLE IF EXISTS prueba_caminos"));
    controlador.ejecutaNativo(QStringLiteral(
        "CREATE TABLE prueba_caminos (i INTEGER PRIMARY KEY, s smallint, b bit, n numeric(15,0), d decimal(10,2), "
        "r real, v varchar(10), x text, dt datetime, da date, bi bigint NOT NULL DEFAULT 0, c int CHECK (c > 0))"));
    // The rows put odd values into declared types: text into numeric columns, malformed and
    // out-of-range dates, a blob literal into varchar and non-ASCII text. The comparison then
    // covers how each path reads them back.
    const char *filas[] = {
        "INSERT INTO prueba_caminos VALUES (1, 2, 1, 123456789012345, 12.5, 1.5, 'abc', 'largo', "
        "'2020-01-02 03:04:05', '2020-01-02', 9000000000, 1)",
        "INSERT INTO prueba_caminos (i) VALUES (2)",
        "INSERT INTO prueba_caminos (i, s, n, r, v, dt, da) VALUES (3, '12abc', 3.7, 'x', 12, 'mala', '2020-13-45')",
        "INSERT INTO prueba_caminos (i, s, r, v, dt, da) VALUES (4, '0x10', '2.5x', 1.5e20, '2020-1-2', "
        "'02/01/2020 10:11')",
        "INSERT INTO prueba_caminos (i, s, r, v, dt) VALUES (5, '', 10/3.0, x'41', '2020-01-02 03:04:05.1234567')",
        "INSERT INTO prueba_caminos (i, v, dt, da) VALUES (6, 'ñandú', '2020-02-30', 2458849.5)",
    };
    // Inserted only through the driver connection; the native connection reads the same data
    // source, so it sees the same rows.
    for (const char *sql : filas)
        controlador.ejecutaNativo(QString::fromUtf8(sql));

    // Covers result shapes (a NULL column, a mixed-type UNION, empty results) and errors (missing
    // table, syntax, duplicate key, NOT NULL, CHECK). It also covers several statements in one
    // string and a bare ROLLBACK.
    for (const char *sql : {
             "SELECT * FROM prueba_caminos ORDER BY i",
             "SELECT count(*), sum(i), max(dt), 1, 1.5, 'a', NULL, i + 1, v || 'x', coalesce(s, 0) FROM prueba_caminos",
             "SELECT NULL AS a, 1 AS b UNION ALL SELECT 2, 'x'",
             "SELECT i AS I2, prueba_caminos.v FROM prueba_caminos WHERE 0",
             "SELECT count(*) AS cuantas FROM prueba_caminos WHERE 0",
             "SELECT * FROM no_existe",
             "SELEC 1",
             "SELECT 1; SELECT 2",
             "INSERT INTO prueba_caminos (i) VALUES (1)",
             "INSERT INTO prueba_caminos (i, bi) VALUES (7, NULL)",
             "INSERT INTO prueba_caminos (i, c) VALUES (7, 0)",
             "UPDATE prueba_caminos SET b = 0 WHERE i > 4",
             "DELETE FROM prueba_caminos WHERE i = 6",
             "UPDATE prueba_caminos SET b = 1; DELETE FROM prueba_caminos",
             "CREATE TABLE prueba_caminos2 (a int); DROP TABLE prueba_caminos2",
             "ROLLBACK",
         })
        igual(QString::fromUtf8(sql));

    // Bound values of five kinds: a 64-bit integer, a double, a string, a date-time and a null
    // QVariant, which must reach column x as NULL on both paths.
    const QVariantList valores{QVariant::fromValue<qlonglong>(8), 3.25, QStringLiteral("doce"),
                               QDateTime(QDate(2021, 5, 6), QTime(7, 8, 9)), QVariant()};
    igual(QStringLiteral("INSERT INTO prueba_caminos (i, r, v, dt, x) VALUES (?, ?, ?, ?, ?)"), valores);
    // typeof(x) shows the stored type on each path. The parameterised insert above was undone, so
    // only row 5 and the 'abc' row can match.
    igual(QStringLiteral("SELECT i, r, v, dt, x, typeof(x) FROM prueba_caminos WHERE i = ? OR v = ?"),
          {QVariant::fromValue<qlonglong>(5), QStringLiteral("abc")});
}

// The data source's options reach the native opening as they reach the
// driver: synchronous NORMAL, foreign keys off unless asked, the file's own
// journal mode.
TEST_F(DosCaminosSqlite, LasMismasOpciones)
{
    // Each value is compared as text. SELECT 1 AS uno first shows that a single plain value reads
    // the same on both connections.
    for (const char *sql : {"SELECT 1 AS uno", "PRAGMA synchronous", "PRAGMA foreign_keys", "PRAGMA journal_mode"}) {
        const QString pragma = QString::fromUtf8(sql);
        EXPECT_EQ(nativa.consultaNativa(pragma).campo(0).toString(),
                  controlador.consultaNativa(pragma).campo(0).toString())
            << sql;
    }
}

} // namespace
