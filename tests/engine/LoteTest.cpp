/*
 * Checks the batching of the loader machinery and whole-table replacement on SQLite, native SQLite
 * and PostgreSQL. LoteEnMotor creates prueba_padre and prueba_lote, whose foreign key is checked
 * at COMMIT; on PostgreSQL they live in a fresh schema lote. corre feeds lines one by one through
 * Cargador::linea, paso, ejecuta and avanza, then confirma, and gathers a Huella. The first test
 * requires every batch size to match size 1. The second runs kReemplazo through CargaSentencias
 * and expects either the new rows or the two old ones. A last test opens the transaction-level
 * psqlODBC DSN and expects FallaDeLaBase with the old rows kept.
 */
#include "comun/FinPrograma.h"
#include "engine/EntornoOdbc.h"
#include "loaders/maquinaria/CargaSentencias.h"

#include <QDir>

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// What a run of lines leaves behind: the rows, the questions of ManejaError,
// the counter and the statement log.
struct Huella {
    QStringList filas;
    QList<qint32> preguntas;
    QString registros;
    QStringList bitacora;
    // False when a line's callback stopped the run or confirma refused the batch.
    bool completa;
    // Log lines beginning with "lote:". They are removed from bitacora before the comparison.
    qsizetype commitsFallidos;
};

// Lines written through the loader machinery in batches of several sizes.
// A run without batches is the reference: every batch size must leave
// exactly the same trace.
class LoteEnMotor : public EnMotor {
protected:
    void SetUp() override
    {
        EnMotor::SetUp();
        // The base SetUp skips when the engine's server is missing; nothing is created then.
        if (IsSkipped())
            return;
        // CASCADE drops whatever earlier runs left in the schema, so each test starts with empty
        // tables.
        if (esPostgres())
            for (const char *sql : {"DROP SCHEMA IF EXISTS lote CASCADE", "CREATE SCHEMA lote", "SET search_path TO lote"})
                cnn.ejecutaNativo(QString::fromUtf8(sql));
        for (const char *sql : {"CREATE TABLE prueba_padre (cod varchar(2) PRIMARY KEY)",
                                "INSERT INTO prueba_padre VALUES ('P1')",
                                // Checked at COMMIT: inside a batch only the COMMIT fails.
                                "CREATE TABLE prueba_lote (cod varchar(2) PRIMARY KEY, padre varchar(2) "
                                "REFERENCES prueba_padre (cod) DEFERRABLE INITIALLY DEFERRED, valor int)"})
            cnn.ejecutaNativo(QString::fromUtf8(sql));
    }

    Huella corre(const QStringList &lineas, PoliticaCarga politica, int lineasPorLote)
    {
        PantallaGrabadora pantalla;
        Contexto ctx(pantalla);
        Huella huella;
        // ctx.bitacora collects into the Huella, and the connection's log below is routed to
        // ctx.anota.
        ctx.bitacora = [&huella](const QString &linea) { huella.bitacora << linea; };
        abreComoAdministrador(*ctx.cnnBD);
        ctx.cnnBD->ejecutaNativo(esPostgres() ? QStringLiteral("SET search_path TO lote")
                                              : QStringLiteral("PRAGMA foreign_keys = ON"));
        // Run before the log is attached, so this DELETE never appears in bitacora.
        ctx.cnnBD->ejecutaNativo(QStringLiteral("DELETE FROM prueba_lote"));
        ctx.cnnBD->fijaBitacora([&ctx](const QString &linea) { ctx.anota(linea); });
        {
            Cargador cargador(ctx, politica, lineasPorLote);
            cargador.fijaProgreso(4);
            huella.completa = true;
            for (const QString &linea : lineas) {
                // linea returns false to stop the run; its callback returning false is one way
                // that happens.
                const bool sigue = cargador.linea([&cargador, linea] {
                    const QStringList campos = linea.split(u',');
                    const Valores valores{{QStringLiteral("Cod"), campos[0]},
                                          {QStringLiteral("Padre"), campos[1]},
                                          {QStringLiteral("Valor"), campos[2]}};
                    // The placeholders {Cod}, {Padre} and {Valor} are filled from valores. A
                    // failed paso makes the line's callback return false.
                    if (!cargador.paso([&] {
                            cargador.ejecuta(QStringLiteral("INSERT INTO prueba_lote (cod, padre, valor) VALUES "
                                                            "('{Cod}', '{Padre}', {Valor})"),
                                             valores);
                        }))
                        return false;
                    // Reached only after the statement step succeeded.
                    cargador.avanza();
                    return true;
                });
                if (!sigue) {
                    huella.completa = false;
                    break;
                }
            }
            // confirma runs only if no line stopped the run.
            if (huella.completa)
                huella.completa = cargador.confirma();
        }
        for (Resultado r = cnn.consulta(QStringLiteral("SELECT cod, valor FROM prueba_lote ORDER BY cod"));
             !r.eof(); r.mueveSiguiente())
            huella.filas << r.campo(0).toString() + u'=' + r.campo(1).toString();
        for (const auto &pregunta : pantalla.preguntas)
            huella.preguntas << pregunta.numero;
        huella.registros = pantalla.registros();
        // removeIf returns how many lines it dropped, which gives the count of failed commits.
        huella.commitsFallidos = huella.bitacora.removeIf([](const QString &linea) { return linea.startsWith(u"lote:"); });
        return huella;
    }
};

TEST_P(LoteEnMotor, CadaTamanoDejaLoMismoQueSinLotes)
{
    const QStringList lineas = {
        QStringLiteral("01,P1,1"),
        QStringLiteral("02,P1,12abc"), // not a number: the statement is rejected
        QStringLiteral("03,P1,3"),
        QStringLiteral("04,XX,4"),     // a parent that does not exist: refused at COMMIT in a batch
        QStringLiteral("05,P1,5"),
        QStringLiteral("01,P1,6"),     // a repeated key
        QStringLiteral("07,P1,7"),
    };
    struct Caso {
        PoliticaCarga politica;
        QStringList filas;
        QList<qint32> preguntas;
    } const casos[] = {
        {PoliticaCarga::Sale, {u"01=1"_qs, u"03=3"_qs}, {numero::ViolacionIntegridad}},
        {PoliticaCarga::Continua,
         {u"01=1"_qs, u"03=3"_qs, u"05=5"_qs, u"07=7"_qs},
         {numero::ComandoRechazado, numero::ViolacionIntegridad, numero::ViolacionIntegridad}},
    };
    for (const Caso &caso : casos) {
        const Huella referencia = corre(lineas, caso.politica, 1);
        EXPECT_EQ(referencia.filas, caso.filas);
        EXPECT_EQ(referencia.preguntas, caso.preguntas);
        // Size 100 holds all seven lines in a single batch.
        for (int tamano : {2, 3, 100}) {
            SCOPED_TRACE(testing::Message() << "política " << int(caso.politica) << ", lote de " << tamano);
            const Huella enLotes = corre(lineas, caso.politica, tamano);
            EXPECT_EQ(enLotes.filas, referencia.filas);
            EXPECT_EQ(enLotes.preguntas, referencia.preguntas);
            EXPECT_EQ(enLotes.registros, referencia.registros);
            EXPECT_EQ(enLotes.completa, referencia.completa);
            EXPECT_EQ(enLotes.bitacora, referencia.bitacora);
            if (tamano == 100) {
                EXPECT_EQ(enLotes.commitsFallidos, 1) << "la línea 04 solo falla al confirmar";
            }
        }
    }
}

// A member that replaces prueba_lote from Archivos/Lote.txt.
const MiembroSentencias kReemplazo{
    .archivo = QStringLiteral("Lote.txt"),
    .registro = {.campos = {{QStringLiteral("Cod")}, {QStringLiteral("Padre")}, {QStringLiteral("Valor")}}},
    .constante = 3,
    .estilo = Estilo::Reemplaza,
    .inserta = QStringLiteral("INSERT INTO prueba_lote VALUES ('{Cod}', '{Padre}', {Valor})"),
    .vacia = QStringLiteral("DELETE FROM prueba_lote")};

// A member that replaces its table: the load commits whole or not at all.
TEST_P(LoteEnMotor, ReemplazoEnteroONada)
{
    CarpetaTemporal carpeta;
    QDir().mkpath(carpeta.ruta(QStringLiteral("Archivos")));
    struct Caso {
        const char *nombre;
        const char *archivo; // nullptr: no file
        bool respuesta;      // ManejaError's answer
        // The rows expected afterwards. Every case except "completo" expects the two old rows, 01
        // and 02, unchanged.
        QStringList filas;
    } const casos[] = {
        {"completo", "a1,P1,1\r\nb1,P1,2x\r\nc1,P1,3\r\n", false, {u"A1=1"_qs, u"C1=3"_qs}},
        {"sin archivo", nullptr, false, {u"01=1"_qs, u"02=2"_qs}},
        {"una línea lo detiene", "a1,P1,1\r\na1,P1,2\r\n", false, {u"01=1"_qs, u"02=2"_qs}},
        {"confirmación rechazada", "a1,XX,1\r\n", false, {u"01=1"_qs, u"02=2"_qs}},
        {"fin del programa", "a1,P1,1\r\na1,P1,2\r\n", true, {u"01=1"_qs, u"02=2"_qs}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Removes the previous case's file, so "sin archivo" really has none.
        QFile::remove(carpeta.ruta(QStringLiteral("Archivos/Lote.txt")));
        if (caso.archivo)
            carpeta.escribe(QStringLiteral("Archivos/Lote.txt"), caso.archivo);
        PantallaGrabadora pantalla;
        pantalla.respuestaError = caso.respuesta;
        Contexto ctx(pantalla);
        ctx.strRutaAplicacion = carpeta.ruta();
        abreComoAdministrador(*ctx.cnnBD);
        ctx.cnnBD->ejecutaNativo(esPostgres() ? QStringLiteral("SET search_path TO lote")
                                              : QStringLiteral("PRAGMA foreign_keys = ON"));
        ctx.cnnBD->ejecutaNativo(QStringLiteral("DELETE FROM prueba_lote"));
        // The two old rows that a failed replacement must leave in place.
        ctx.cnnBD->ejecutaNativo(QStringLiteral("INSERT INTO prueba_lote VALUES ('01', 'P1', 1), ('02', 'P1', 2)"));
        // Only the "yes" answer is expected to end the program through FinPrograma; any other
        // exception propagates and fails the test.
        try {
            CargaSentencias(ctx, kReemplazo);
        } catch (const FinPrograma &) {
            EXPECT_TRUE(caso.respuesta);
        }
        QStringList filas;
        for (Resultado r = cnn.consulta(QStringLiteral("SELECT cod, valor FROM prueba_lote ORDER BY cod")); !r.eof();
             r.mueveSiguiente())
            filas << r.campo(0).toString() + u'=' + r.campo(1).toString();
        EXPECT_EQ(filas, caso.filas);
    }
}

// psqlODBC at Protocol=7.4-1 undoes the whole transaction after a failed
// statement: a replacement cannot go on as one unit, so it stops, keeps the
// old rows and reports a failure no policy passes over.
TEST(LoteTransaccionPerdida, ReemplazoSeDetieneYConservaLasFilas)
{
    if (!HayPostgres())
        GTEST_SKIP() << "sin servidor PostgreSQL";
    Conexion cnn;
    // The fixture connection uses kDsnPostgres, while the loader's context below opens
    // kDsnPostgresTransaccion.
    cnn.abre(kDsnPostgres, UsuarioPostgres(), ClavePostgres());
    for (const char *sql : {"DROP SCHEMA IF EXISTS lote CASCADE", "CREATE SCHEMA lote",
                            "CREATE TABLE lote.prueba_lote (cod varchar(2) PRIMARY KEY, padre varchar(2), valor int)",
                            "INSERT INTO lote.prueba_lote VALUES ('01', 'P1', 1), ('02', 'P1', 2)"})
        cnn.ejecutaNativo(QString::fromUtf8(sql));
    CarpetaTemporal carpeta;
    QDir().mkpath(carpeta.ruta(QStringLiteral("Archivos")));
    carpeta.escribe(QStringLiteral("Archivos/Lote.txt"), "a1,P1,1\r\na1,P1,2\r\n");
    PantallaGrabadora pantalla;
    Contexto ctx(pantalla);
    ctx.strRutaAplicacion = carpeta.ruta();
    ctx.cnnBD->abre(kDsnPostgresTransaccion, UsuarioPostgres(), ClavePostgres());
    ctx.cnnBD->ejecutaNativo(QStringLiteral("SET search_path TO lote"));
    // The load must throw an Error; returning normally is itself a failure.
    try {
        CargaSentencias(ctx, kReemplazo);
        ADD_FAILURE() << "la carga no informó la transacción perdida";
    } catch (const Error &e) {
        EXPECT_EQ(e.numero(), numero::FallaDeLaBase) << e.descripcion().toStdString();
    }
    QStringList filas;
    for (Resultado r = cnn.consulta(QStringLiteral("SELECT cod FROM lote.prueba_lote ORDER BY cod")); !r.eof();
         r.mueveSiguiente())
        filas << r.campo(0).toString();
    EXPECT_EQ(filas, QStringList({u"01"_qs, u"02"_qs}));
}

// The parameter string becomes the test name suffix.
INSTANTIATE_TEST_SUITE_P(Motores, LoteEnMotor, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
