/*
 * Checks that the -or-NULL forms of the loader's markers bind a blank value as NULL and read dates
 * day first, on each of three engines. The test first sends rows through a Cargador and watches
 * the statement log, then reads the table back through the administrator connection.
 */
#include "engine/EntornoOdbc.h"
#include "loaders/maquinaria/Cargador.h"

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// pantalla is declared before ctx so it is built first, since ctx is built from it.
class Marcas : public EnMotor {
protected:
    PantallaGrabadora pantalla;
    Contexto ctx{pantalla};
};

// Bare markers of the -or-NULL forms: a blank value binds NULL, shown as NULL
// in the statement log; a date is read day first.
TEST_P(Marcas, FormasQuePuedenSerNulas)
{
    cnn.ejecuta(QStringLiteral("DROP TABLE IF EXISTS prueba_marcas"));
    cnn.ejecuta(QStringLiteral("CREATE TABLE prueba_marcas (id int, texto varchar(5), numero int, fecha datetime)"));
    QStringList bitacora;
    // The lambda captures the local list by reference, so it must not outlive this test.
    ctx.bitacora = [&](const QString &linea) { bitacora << linea; };
    abreComoAdministrador(*ctx.cnnBD);
    ctx.cnnBD->fijaBitacora([this](const QString &linea) { ctx.anota(linea); });
    Cargador cargador(ctx, PoliticaCarga::Sale);
    cargador.fijaFormas({{QStringLiteral("Texto"), Forma::TextoONulo},
                         {QStringLiteral("Numero"), Forma::NumeroONulo},
                         {QStringLiteral("Fecha"), Forma::FechaONulo}});
    const QString inserta = QStringLiteral("INSERT INTO prueba_marcas VALUES ({Id}, {Texto}, {Numero}, {Fecha})");
    const auto valores = [](const char *id, const char *texto, const char *numero, const char *fecha) {
        return Valores{{QStringLiteral("Id"), QString::fromUtf8(id)},
                       {QStringLiteral("Texto"), QString::fromUtf8(texto)},
                       {QStringLiteral("Numero"), QString::fromUtf8(numero)},
                       {QStringLiteral("Fecha"), QString::fromUtf8(fecha)}};
    };
    // The number is a single space, not empty, and still binds NULL, so whitespace alone counts as
    // blank.
    cargador.ejecuta(inserta, valores("1", "", " ", ""));
    cargador.ejecuta(inserta, valores("2", "abc", "7", "31/12/2020"));
    // startsWith, since the log line may go on past the statement text.
    EXPECT_TRUE(bitacora.value(0).startsWith(u"INSERT INTO prueba_marcas VALUES (1, NULL, NULL, NULL)"))
        << bitacora.value(0).toStdString();
    // Year-month-day order and 31 February must each throw a failed conversion; ADD_FAILURE marks
    // a value that went through.
    for (const auto &[fecha, numero] : {std::pair{"2020-31-12", numero::ConversionFallida},
                                        std::pair{"31/02/2020", numero::ConversionFallida}}) {
        try {
            cargador.ejecuta(inserta, valores("3", "x", "1", fecha));
            ADD_FAILURE() << fecha;
        } catch (const Error &e) {
            EXPECT_EQ(e.numero(), numero) << fecha;
        }
    }
    // ORDER BY id puts the all-NULL row 1 first.
    Resultado r = cnn.consulta(QStringLiteral("SELECT id, texto, numero, fecha FROM prueba_marcas ORDER BY id"));
    ASSERT_FALSE(r.eof());
    EXPECT_TRUE(r.campo(1).isNull() && r.campo(2).isNull() && r.campo(3).isNull());
    r.mueveSiguiente();
    ASSERT_FALSE(r.eof());
    EXPECT_EQ(r.campo(1).toString(), u"abc");
    EXPECT_EQ(r.campo(2).toInt(), 7);
    // "31/12/2020" read day first gives QDate(2020, 12, 31).
    EXPECT_EQ(r.campo(3).toDateTime().date(), QDate(2020, 12, 31));
}

// The parameter becomes the name suffix of each instance.
INSTANTIATE_TEST_SUITE_P(Motores, Marcas, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
