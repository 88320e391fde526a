#include "comun/FinPrograma.h"
#include "engine/EntornoOdbc.h"
#include "loaders/maquinaria/CargaSentencias.h"

#include <QDir>

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

constexpr int kLineas = 120;

// A load that runs out of room in the database: SQLite on a file whose size
// is capped (the write that needs a new page fails as on a full disk, and
// SQLite undoes the whole transaction by itself); PostgreSQL with a check at
// COMMIT that fails as a full disk does once the table holds more rows than
// it has room for (inside a batch only the COMMIT fails, alone each line's
// statement). Staged and line by line, the run must end with the error
// (asked under every policy, never passed over), every row counted as
// written must be there, and a run with room must then write every line.
class FallaDeLaBase : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        if (!sqlite() && !HayPostgres())
            GTEST_SKIP() << "sin servidor PostgreSQL";
        abre(cnn);
        if (sqlite()) {
            cnn.ejecutaNativo(QStringLiteral("CREATE TABLE prueba_lleno (cod varchar(8) PRIMARY KEY, texto "
                                             "varchar(250))"));
        } else {
            for (const char *sql :
                 {"DROP TABLE IF EXISTS prueba_lleno", "DROP TABLE IF EXISTS prueba_lleno_cupo",
                  "CREATE TABLE prueba_lleno_cupo (filas int)", "INSERT INTO prueba_lleno_cupo VALUES (0)",
                  "CREATE TABLE prueba_lleno (cod varchar(8) PRIMARY KEY, texto varchar(250))",
                  "CREATE OR REPLACE FUNCTION prueba_lleno_cabe() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF "
                  "(SELECT count(*) FROM prueba_lleno) > (SELECT filas FROM prueba_lleno_cupo) THEN RAISE EXCEPTION "
                  "'could not extend file: No space left on device' USING ERRCODE = 'disk_full'; END IF; RETURN "
                  "NULL; END $$",
                  "CREATE CONSTRAINT TRIGGER prueba_lleno_cabe AFTER INSERT ON prueba_lleno DEFERRABLE INITIALLY "
                  "DEFERRED FOR EACH ROW EXECUTE FUNCTION prueba_lleno_cabe()"})
                cnn.ejecutaNativo(QString::fromUtf8(sql));
        }
        QDir().mkpath(carpeta.ruta(QStringLiteral("Archivos")));
        QByteArray contenido;
        for (int i = 1; i <= kLineas; ++i)
            contenido += QStringLiteral("%1,%2\r\n").arg(i, 3, 10, QLatin1Char('0')).arg(QString(200, QChar(u'a' + i % 26))).toLatin1();
        carpeta.escribe(QStringLiteral("Archivos/Lleno.txt"), contenido);
    }

    bool sqlite() const { return DsnDe(GetParam()) == kDsnSQLite; }

    // SQLite: a database file of the test's own, so that no free page of
    // other tests gives the load room.
    void abre(Conexion &conexion) const
    {
        if (sqlite())
            conexion.abreConTexto(QStringLiteral("DSN=%1;Database=%2").arg(kDsnSQLite, carpeta.ruta(u"lleno.db"_qs)));
        else
            conexion.abre(QString::fromUtf8(GetParam()), UsuarioPostgres(), ClavePostgres());
    }

    // Room for about `filas` more rows than the table holds; none given: as
    // much as it takes.
    void daCupo(Conexion &conexion, std::optional<int> filas) const
    {
        if (!sqlite()) {
            conexion.ejecutaNativo(QStringLiteral("UPDATE prueba_lleno_cupo SET filas = %1")
                                       .arg(filas ? filas.value() : 1000000));
            return;
        }
        // About 18 rows of these fit in a page of 4096 bytes.
        const qint64 paginas = conexion.consultaNativa(QStringLiteral("PRAGMA page_count")).campo(0).toLongLong();
        conexion.consultaNativa(QStringLiteral("PRAGMA max_page_count = %1")
                                    .arg(filas ? paginas + filas.value() / 18 : 1073741823));
    }

    qint64 filas()
    {
        return cnn.consultaNativa(QStringLiteral("SELECT count(*) FROM prueba_lleno")).campo(0).toLongLong();
    }

    struct Corrida {
        QList<qint32> preguntas;
        bool completa = false;
        bool terminada = false; // ended by FinPrograma
        qint64 insertadas = 0;
        qint64 lineas = 0;
        QStringList bitacora;
    };

    // One run of the member with room for `cupo` rows (none: unlimited).
    Corrida corre(PoliticaCarga politica, bool respuesta, int lineasPorLote, std::optional<int> cupo)
    {
        PantallaGrabadora pantalla;
        pantalla.respuestaError = respuesta;
        Contexto ctx(pantalla);
        ctx.strRutaAplicacion = carpeta.ruta();
        Corrida r;
        ctx.bitacora = [&r](const QString &linea) { r.bitacora << linea; };
        abre(*ctx.cnnBD);
        ctx.cnnBD->fijaBitacora([&ctx](const QString &linea) { ctx.anota(linea); });
        if (cupo && !sqlite())
            *cupo += int(filas());
        daCupo(*ctx.cnnBD, cupo);
        const MiembroSentencias miembro{
            .archivo = u"Lleno.txt"_qs,
            .registro = {.campos = {{u"Cod"_qs}, {u"Texto"_qs}}},
            .estilo = Estilo::InsertaOActualiza,
            .prueba = u"SELECT cod FROM prueba_lleno WHERE cod = '{Cod}'"_qs,
            .inserta = u"INSERT INTO prueba_lleno (cod, texto) VALUES ('{Cod}', '{Texto}')"_qs,
            .actualiza = u"UPDATE prueba_lleno SET texto = '{Texto}' WHERE cod = '{Cod}'"_qs,
            .politica = politica};
        {
            TareaEnCurso tarea(ctx.informe, *ctx.cnnBD, QStringLiteral("Lleno"), QStringLiteral("Prueba"));
            try {
                Cargador cargador(ctx, politica, lineasPorLote);
                r.completa = CargaSentencias(ctx, cargador, miembro);
            } catch (const FinPrograma &) {
                r.terminada = true;
            }
        }
        for (const auto &pregunta : pantalla.preguntas)
            r.preguntas << pregunta.numero;
        r.insertadas = ctx.informe.tareas.at(0).filas.insertadas;
        r.lineas = ctx.informe.tareas.at(0).lineas;
        return r;
    }

    Conexion cnn;
    CarpetaTemporal carpeta;
};

TEST_P(FallaDeLaBase, ElErrorSeAtiendeYNadaContadoSePierde)
{
    struct Caso {
        const char *nombre;
        PoliticaCarga politica;
        bool respuesta;
    } const casos[] = {
        {"salir, sí", PoliticaCarga::Sale, true},
        {"salir, no", PoliticaCarga::Sale, false},
        {"continuar, no", PoliticaCarga::Continua, false},
    };
    for (const Caso &caso : casos)
        for (const int tamano : {0, 1}) {
            SCOPED_TRACE(testing::Message() << caso.nombre << ", lote de " << tamano);
            cnn.ejecutaNativo(QStringLiteral("DELETE FROM prueba_lleno"));
            // The pages freed would give the next load room.
            if (sqlite())
                cnn.ejecutaNativo(QStringLiteral("VACUUM"));
            const Corrida lleno = corre(caso.politica, caso.respuesta, tamano, 40);
            ASSERT_FALSE(lleno.preguntas.isEmpty()) << lleno.bitacora.join(u'\n').toStdString();
            for (const qint32 numero : lleno.preguntas)
                EXPECT_EQ(numero, numero::FallaDeLaBase);
            EXPECT_FALSE(lleno.completa && caso.politica == PoliticaCarga::Sale);
            EXPECT_EQ(lleno.terminada, caso.respuesta);
            if (caso.politica == PoliticaCarga::Continua)
                EXPECT_GT(lleno.preguntas.size(), 1) << "cada línea sin sitio pregunta";
            const qint64 escritas = filas();
            EXPECT_EQ(escritas, lleno.insertadas) << "cada fila contada está en la tabla";
            EXPECT_GT(escritas, 0);
            EXPECT_LT(escritas, kLineas);
            EXPECT_TRUE(lleno.bitacora.filter(u"pasado por alto"_qs).isEmpty()) << lleno.bitacora.join(u'\n').toStdString();
            // Batches kept whole: no statement of a batch committed by itself.
            if (caso.politica == PoliticaCarga::Sale)
                EXPECT_EQ(lleno.lineas, escritas + 1);

            const Corrida conSitio = corre(caso.politica, caso.respuesta, tamano, std::nullopt);
            EXPECT_TRUE(conSitio.preguntas.isEmpty()) << conSitio.bitacora.join(u'\n').toStdString();
            EXPECT_TRUE(conSitio.completa);
            EXPECT_EQ(filas(), kLineas);
            EXPECT_EQ(conSitio.insertadas, kLineas - escritas);
        }
}

INSTANTIATE_TEST_SUITE_P(Motores, FallaDeLaBase, ::testing::Values("KelvoraSQLite", "KelvoraSQLiteNativo", "KelvoraPG", "KelvoraPGTransaccion"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
