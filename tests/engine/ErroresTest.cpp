/*
 * Checks that failing statements on each engine come out under the same error numbers. The first
 * test runs statements that fail for a missing table, a repeated column, bad syntax, a repeated
 * key and a NULL in a NOT NULL column, and expects each number and a non-empty description. The
 * second provokes failures of the database itself and expects numbers that EsNumeroTolerado
 * refuses. Each test rebuilds prueba_error on the fixture's connection `cnn` before its cases.
 */
#include "engine/EntornoOdbc.h"
#include "comun/Politica.h"

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// Gives the EnMotor fixture a suite name of its own for INSTANTIATE_TEST_SUITE_P.
class Errores : public EnMotor {};

// Each engine's error comes under the number the original engines gave.
TEST_P(Errores, NumerosDeLosMotoresOriginales)
{
    cnn.ejecuta(QStringLiteral("DROP TABLE IF EXISTS prueba_error"));
    cnn.ejecuta(QStringLiteral(
        "CREATE TABLE prueba_error (id int PRIMARY KEY, nombre varchar(20) NOT NULL)"));
    cnn.ejecuta(QStringLiteral("INSERT INTO prueba_error VALUES (1, 'uno')"));

    // Key 1 already exists from the insert above, so the first INSERT breaks the primary key and
    // the second breaks NOT NULL on nombre.
    const std::pair<const char *, qint32> casos[] = {
        {"SELECT * FROM tabla_que_no_existe", numero::ObjetoInexistente},
        {"ALTER TABLE prueba_error ADD nombre varchar(20)", numero::ComandoRechazado},
        {"SELEC id FROM prueba_error", numero::ComandoRechazado},
        {"INSERT INTO prueba_error VALUES (1, 'otro')", numero::ViolacionIntegridad},
        {"INSERT INTO prueba_error VALUES (2, NULL)", numero::ViolacionIntegridad},
    };
    for (const auto &[sql, esperado] : casos) {
        try {
            cnn.ejecuta(QString::fromUtf8(sql));
            // Reached only when no Error is thrown; the loop still goes on to the next case.
            ADD_FAILURE() << sql << " no falló";
        } catch (const Error &e) {
            EXPECT_EQ(e.numero(), esperado)
                << sql << " → " << e.sqlstate().toStdString() << " " << e.nativo() << " "
                << e.descripcion().toStdString();
            EXPECT_FALSE(e.descripcion().isEmpty());
        }
    }
}

// Failures of the database itself are never passed over as a rejected
// statement: each comes under a number that no error policy tolerates.
TEST_P(Errores, FallasDeLaBaseNoSeToleran)
{
    cnn.ejecuta(QStringLiteral("DROP TABLE IF EXISTS prueba_error"));
    cnn.ejecuta(QStringLiteral("CREATE TABLE prueba_error (id int PRIMARY KEY, nombre varchar(20) NOT NULL)"));
    // Takes the connection as a parameter because some cases fail on connections other than `cnn`.
    const auto falla = [](Conexion &conexion, const char *sql, qint32 esperado) {
        SCOPED_TRACE(sql);
        try {
            conexion.ejecuta(QString::fromUtf8(sql));
            ADD_FAILURE() << "no falló";
        } catch (const Error &e) {
            EXPECT_EQ(e.numero(), esperado) << e.sqlstate().toStdString() << " " << e.nativo() << " "
                                            << e.descripcion().toStdString();
            EXPECT_FALSE(EsNumeroTolerado(e.numero()));
        }
    };
    if (!esPostgres()) {
        // Another connection holds the write lock past the data source's time-out.
        Conexion otra, espera;
        otra.abre(kDsnSQLite, {}, {});
        espera.abre(kDsnSQLiteEspera, {}, {});
        // The open transaction with an insert keeps otra's write lock, so espera, which waits only
        // 200 ms, times out.
        otra.iniciaTransaccion();
        otra.ejecuta(QStringLiteral("INSERT INTO prueba_error VALUES (1, 'uno')"));
        falla(espera, "INSERT INTO prueba_error VALUES (2, 'dos')", numero::TiempoAgotado);
        // Undoing releases the lock before the cases on `cnn`.
        otra.deshace();
        // A database that cannot be written.
        cnn.ejecutaNativo(QStringLiteral("PRAGMA query_only = 1"));
        falla(cnn, "INSERT INTO prueba_error VALUES (3, 'tres')", numero::FallaDeLaBase);
        cnn.ejecutaNativo(QStringLiteral("PRAGMA query_only = 0"));
        // A database that cannot grow, as on a full disk: its free pages
        // are fewer than the value needs.
        cnn.ejecutaNativo(QStringLiteral("CREATE TABLE IF NOT EXISTS prueba_error_lleno (valor)"));
        // Capping max_page_count at the current page count leaves only the free pages to grow
        // into. For example, with 2 free pages of 4096 bytes the blob is (2 + 8) * 4096 = 40960
        // bytes, more than those pages hold.
        const qint64 paginas = cnn.consultaNativa(QStringLiteral("PRAGMA page_count")).campo(0).toLongLong();
        const qint64 libres = cnn.consultaNativa(QStringLiteral("PRAGMA freelist_count")).campo(0).toLongLong();
        const qint64 pagina = cnn.consultaNativa(QStringLiteral("PRAGMA page_size")).campo(0).toLongLong();
        cnn.consultaNativa(QStringLiteral("PRAGMA max_page_count = %1").arg(paginas));
        falla(cnn, QStringLiteral("INSERT INTO prueba_error_lleno VALUES (zeroblob(%1))")
                       .arg((libres + 8) * pagina).toUtf8().constData(), numero::FallaDeLaBase);
        // Raises the cap again so the DROP and later writes can allocate pages.
        cnn.consultaNativa(QStringLiteral("PRAGMA max_page_count = 1073741823"));
        cnn.ejecutaNativo(QStringLiteral("DROP TABLE prueba_error_lleno"));
        // The transaction or savepoint that the engine undid after a failure.
        falla(cnn, "COMMIT", numero::FallaDeLaBase);
        falla(cnn, "ROLLBACK TO SAVEPOINT kelvora_perdido", numero::FallaDeLaBase);
        return;
    }
    // A user without rights on the table.
    cnn.ejecutaNativo(QStringLiteral("DROP ROLE IF EXISTS sin_permiso"));
    cnn.ejecutaNativo(QStringLiteral("CREATE ROLE sin_permiso LOGIN PASSWORD 'x'"));
    {
        // The block closes this connection before the next cases.
        Conexion ajena;
        ajena.abre(kDsnPostgres, QStringLiteral("sin_permiso"), QStringLiteral("x"));
        falla(ajena, "INSERT INTO prueba_error VALUES (1, 'uno')", numero::PermisoDenegado);
    }
    // A read-only transaction.
    cnn.ejecutaNativo(QStringLiteral("SET default_transaction_read_only = on"));
    // The session default makes the next statement's transaction read-only.
    falla(cnn, "INSERT INTO prueba_error VALUES (2, 'dos')", numero::FallaDeLaBase);
    cnn.ejecutaNativo(QStringLiteral("SET default_transaction_read_only = off"));
    // The server ends the session.
    Conexion cortada;
    cortada.abre(kDsnPostgres, UsuarioPostgres(), ClavePostgres());
    const QString pid = cortada.consultaNativa(QStringLiteral("SELECT pg_backend_pid()")).campo(0).toString();
    // `cnn` ends cortada's server process by its pid, so cortada's next statement finds its
    // session gone.
    cnn.consultaNativa(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    falla(cortada, "INSERT INTO prueba_error VALUES (3, 'tres')", numero::FallaDeLaBase);
}

// Each parameter's text also names its test instance; DsnDe turns it into the data source that
// EnMotor opens.
INSTANTIATE_TEST_SUITE_P(Motores, Errores, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
