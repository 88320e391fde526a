/*
 * Compares CargaSentencias and CargaConjuntos driven through a Cargador with batches of size 1, 0
 * and 8, under both load policies, on four DSNs. SetUp recreates a parent table and a child table
 * whose foreign key is checked at COMMIT, then writes a 41-line file with bad lines spread through
 * it. corre empties the child table and runs one loader in a fresh Contexto with a recording
 * screen. It then reads a Huella of rows, question numbers and log through the fixture's own
 * connection, and the results for sizes 0 and 8 must equal those for size 1.
 */
#include "engine/EntornoOdbc.h"
#include "loaders/maquinaria/CargaConjuntos.h"

#include <QDir>

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// Both runners on a file whose bad lines fall at different places of the
// growing batches: a value that is not a number (refused statement), a text
// too long for its column, a parent that does not exist (refused only at
// COMMIT inside a batch), a line without separators. Each run in batches must leave the table, the
// questions and the counter exactly as a run without batches does, on SQLite
// and on PostgreSQL at both rollback levels of its driver.
class LotesEnCargadores : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        // Any DSN other than kDsnSQLite needs a running PostgreSQL server.
        if (dsn() != kDsnSQLite && !HayPostgres())
            GTEST_SKIP() << "sin servidor PostgreSQL";
        abre(cnn);
        // The child is dropped before the parent it references.
        for (const char *sql : {"DROP TABLE IF EXISTS prueba_runner", "DROP TABLE IF EXISTS prueba_runner_padre",
                                "CREATE TABLE prueba_runner_padre (cod varchar(2) PRIMARY KEY)",
                                "INSERT INTO prueba_runner_padre VALUES ('P1')",
                                "CREATE TABLE prueba_runner (cod varchar(3) PRIMARY KEY, padre varchar(2) REFERENCES "
                                "prueba_runner_padre (cod) DEFERRABLE INITIALLY DEFERRED, valor int)"})
            cnn.ejecutaNativo(QString::fromUtf8(sql));
        QDir().mkpath(carpeta.ruta(QStringLiteral("Archivos")));
        QByteArray contenido;
        for (int i = 1; i <= 40; ++i) {
            QString linea = QStringLiteral("%1,P1,%2").arg(i, 2, 10, QLatin1Char('0')).arg(i);
            if (i == 3 || i == 17)
                linea = QStringLiteral("%1,P1,12abc").arg(i);
            if (i == 9 || i == 30)
                linea = QStringLiteral("%1,XX,%1").arg(i);
            if (i == 24)
                linea = QStringLiteral("2400,P1,1");
            // Written as Latin-1 with CRLF line ends.
            contenido += linea.toLatin1() + "\r\n";
        }
        contenido += "41 sin separadores\r\n";
        carpeta.escribe(QStringLiteral("Archivos/Runner.txt"), contenido);
    }

    QString dsn() const { return DsnDe(GetParam()); }

    void abre(Conexion &conexion) const { AbreConClavesForaneas(conexion, dsn()); }

    // The defaulted == lets one EXPECT_EQ compare rows, questions and log together.
    struct Huella {
        QStringList filas;
        QList<qint32> preguntas;
        QString registros;
        bool operator==(const Huella &) const = default;
    };

    Huella corre(const std::function<void(Contexto &, Cargador &)> &carga, PoliticaCarga politica, int lineasPorLote)
    {
        // Emptied through the fixture's connection before every run, so each run starts from the
        // same table.
        cnn.ejecutaNativo(QStringLiteral("DELETE FROM prueba_runner"));
        PantallaGrabadora pantalla;
        Contexto ctx(pantalla);
        // The loaders look for Archivos/Runner.txt under this path.
        ctx.strRutaAplicacion = carpeta.ruta();
        abre(*ctx.cnnBD);
        {
            // The inner scope ends the Cargador's life before the rows are read through the other
            // connection.
            Cargador cargador(ctx, politica, lineasPorLote);
            carga(ctx, cargador);
        }
        Huella huella;
        // Each row becomes "cod=valor". A NULL valor gives an empty text after '=', as the check
        // for "3=" relies on.
        for (Resultado r = cnn.consulta(QStringLiteral("SELECT cod, valor FROM prueba_runner ORDER BY cod")); !r.eof();
             r.mueveSiguiente())
            huella.filas << r.campo(0).toString() + u'=' + r.campo(1).toString();
        for (const auto &pregunta : pantalla.preguntas)
            huella.preguntas << pregunta.numero;
        huella.registros = pantalla.registros();
        return huella;
    }

    Conexion cnn;
    CarpetaTemporal carpeta;
};

const Registro kCampos{.campos = {{QStringLiteral("Cod")}, {QStringLiteral("Padre")}, {QStringLiteral("Valor")}},
                       .restoDeLinea = true};

TEST_P(LotesEnCargadores, CadaCargadorDejaLoMismoQueSinLotes)
{
    const MiembroSentencias sentencias{
        .archivo = QStringLiteral("Runner.txt"),
        .registro = kCampos,
        .estilo = Estilo::InsertaOActualiza,
        .prueba = QStringLiteral("SELECT cod FROM prueba_runner WHERE cod = '{Cod}'"),
        .inserta = QStringLiteral("INSERT INTO prueba_runner (cod, padre, valor) VALUES ('{Cod}', '{Padre}', {Valor})"),
        .actualiza = QStringLiteral("UPDATE prueba_runner SET valor = {Valor} WHERE cod = '{Cod}'"),
    };
    const MiembroConjuntos conjuntos{
        .archivo = QStringLiteral("Runner.txt"),
        .registro = kCampos,
        .fuente = QStringLiteral("prueba_runner Where cod = '{Cod}'"),
        .asigna =
            [](const FijaCampo &fija, const Valores &v, bool nueva) {
                if (nueva) {
                    fija(QStringLiteral("cod"), v.value(QStringLiteral("Cod")));
                    fija(QStringLiteral("padre"), v.value(QStringLiteral("Padre")));
                }
                fija(QStringLiteral("valor"), v.value(QStringLiteral("Valor")));
            },
    };
    const std::pair<const char *, std::function<void(Contexto &, Cargador &)>> cargadores[] = {
        {"sentencias", [&](Contexto &ctx, Cargador &c) { CargaSentencias(ctx, c, sentencias); }},
        {"conjuntos", [&](Contexto &ctx, Cargador &c) { CargaConjuntos(ctx, c, conjuntos); }},
    };
    for (const auto &[nombre, carga] : cargadores)
        for (const PoliticaCarga politica : {PoliticaCarga::Sale, PoliticaCarga::Continua}) {
            SCOPED_TRACE(testing::Message() << nombre << ", política " << int(politica));
            // Size 1 is the reference, and the bad lines must raise at least one question in it.
            const Huella exacta = corre(carga, politica, 1);
            EXPECT_FALSE(exacta.preguntas.isEmpty());
            // A field its column refuses costs the result set that field
            // only: under the continue policy the row is saved without it.
            if (nombre == std::string_view("conjuntos") && politica == PoliticaCarga::Continua) {
                EXPECT_TRUE(exacta.filas.contains(u"3="_qs) && exacta.filas.contains(u"17="_qs))
                    << exacta.filas.join(u' ').toStdString();
            }
            // Batch sizes 0 and 8 must leave the same rows, questions and log as size 1.
            EXPECT_EQ(corre(carga, politica, 0), exacta);
            EXPECT_EQ(corre(carga, politica, 8), exacta);
        }
}

// Two SQLite and two PostgreSQL DSNs; the PostgreSQL pair differ in the driver's rollback level.
INSTANTIATE_TEST_SUITE_P(Motores, LotesEnCargadores,
                         ::testing::Values("KelvoraSQLite", "KelvoraSQLiteNativo", "KelvoraPG", "KelvoraPGTransaccion"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
