#include "engine/EnFamilia.h"
#include "db/OrigenDatos.h"
#include "updates/BloqueoEjecucion.h"

#include <QFile>
#include <QThread>

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// Two copies on one database, each with its own connection.
class BloqueoEnMotor : public EnFamilia {
protected:
    void SetUp() override
    {
        EnFamilia::SetUp();
        if (IsSkipped())
            return;
        ctx.strNombreBD = otro.strNombreBD = dsn();
        abreComoAdministrador(*otro.cnnBD);
    }

    PantallaGrabadora otraPantalla;
    Contexto otro{otraPantalla};
};

const QString kPrimera = QStringLiteral("kelvora-cli del usuario ANA en equipo-a");

TEST_P(BloqueoEnMotor, UnaEjecucionPorBaseYSeNombraQuienLaTiene)
{
    auto primera = TomaBloqueoEjecucion(ctx, kPrimera);
    ASSERT_TRUE(primera);
    EXPECT_TRUE(pantalla.mensajes.isEmpty());

    EXPECT_FALSE(TomaBloqueoEjecucion(otro, QStringLiteral("kelvora del usuario LUIS en equipo-b")));
    ASSERT_EQ(otraPantalla.mensajes.size(), 1);
    EXPECT_TRUE(otraPantalla.mensajes[0].texto.startsWith(QStringLiteral("Otra copia está actualizando esta base de datos: ") + kPrimera))
        << otraPantalla.mensajes[0].texto.toStdString();

    primera.reset();
    EXPECT_TRUE(TomaBloqueoEjecucion(otro, QStringLiteral("kelvora del usuario LUIS en equipo-b")));
    EXPECT_EQ(otraPantalla.mensajes.size(), 1);
}

// A session that ends without releasing (a killed copy, a lost link) takes
// its lock with it.
TEST_P(BloqueoEnMotor, LaSesionTerminadaSueltaElBloqueo)
{
    if (!esPostgres())
        GTEST_SKIP() << "en SQLite el bloqueo es del proceso, no de la sesión";
    const auto primera = TomaBloqueoEjecucion(ctx, kPrimera);
    ASSERT_TRUE(primera);
    ctx.cnnBD->cierra();
    // The server lets the lock go when the closed session's process ends, a
    // moment after the client has gone.
    bool tomado = false;
    for (int intento = 0; intento < 50 && !tomado; ++intento) {
        tomado = bool(TomaBloqueoEjecucion(otro, QStringLiteral("kelvora del usuario LUIS en equipo-b")));
        if (!tomado)
            QThread::msleep(100);
    }
    EXPECT_TRUE(tomado);
}

// Two data sources that reach one SQLite file, one of them through a
// symbolic link, share one lock.
TEST_P(BloqueoEnMotor, UnEnlaceLlevaAlMismoBloqueo)
{
    if (esPostgres())
        GTEST_SKIP() << "en PostgreSQL el bloqueo es de la base, no de un archivo";
    const QString enlace = ArchivoDeBaseSqlite(kDsnSQLiteEnlace);
    QFile::remove(enlace);
    ASSERT_TRUE(QFile::link(ArchivoDeBaseSqlite(kDsnSQLite), enlace));
    otro.strNombreBD = kDsnSQLiteEnlace;
    const auto primera = TomaBloqueoEjecucion(ctx, kPrimera);
    ASSERT_TRUE(primera);
    EXPECT_FALSE(TomaBloqueoEjecucion(otro, QStringLiteral("kelvora del usuario LUIS en equipo-b")));
    ASSERT_EQ(otraPantalla.mensajes.size(), 1);
    EXPECT_TRUE(otraPantalla.mensajes[0].texto.contains(kPrimera)) << otraPantalla.mensajes[0].texto.toStdString();
    QFile::remove(enlace);
}

// The session's name fits the server's 63 bytes, cut at a word, with the
// date it ends with kept whole.
TEST(NombreDeSesion, SeCortaEnUnaPalabraYConservaLaFecha)
{
    const struct {
        const char16_t *quien;
        const char16_t *nombre;
    } casos[] = {
        {u"kelvora-cli del usuario ANA en equipo-a", u"kelvora-cli del usuario ANA en equipo-a"},
        {u"kelvora-cli del usuario ANA en equipo-a.oficina.local, proceso 123456, desde 13/12/2026 22:40:05",
         u"kelvora-cli del usuario ANA en..., desde 13/12/2026 22:40:05"},
        {u"kelvora del usuario MARÍA en equipo-de-la-secretaría-de-salud-municipal", u"kelvora del usuario MARÍA en..."},
        {u"kelvora-cli-con-un-nombre-de-programa-muy-largo-que-no-tiene-blancos, desde 13/12/2026 22:40:05",
         u"kelvora-cli-con-un-nombre-de-prog..., desde 13/12/2026 22:40:05"},
    };
    for (const auto &caso : casos) {
        const QString nombre = NombreDeSesion(QString::fromUtf16(caso.quien));
        EXPECT_EQ(nombre, QString::fromUtf16(caso.nombre));
        EXPECT_LE(nombre.toUtf8().size(), 63);
    }
}

// With runs on two databases of one server, a copy refused on one of them
// names the copy that runs there, not the one on the other database.
TEST(BloqueoEnDosBases, SeNombraLaCopiaDeLaMismaBase)
{
    if (!HayPostgres())
        GTEST_SKIP() << "sin servidor PostgreSQL";
    Conexion administrador;
    administrador.abre(kDsnPostgres, UsuarioPostgres(), ClavePostgres());
    if (administrador.consultaNativa(QStringLiteral("SELECT datname FROM pg_database WHERE datname = 'kelvora_otra'")).eof())
        administrador.ejecutaNativo(QStringLiteral("CREATE DATABASE kelvora_otra"));
    PantallaGrabadora pantallas[3];
    Contexto enOtra{pantallas[0]}, enEsta{pantallas[1]}, tercera{pantallas[2]};
    enOtra.strNombreBD = kDsnPostgresOtra;
    enEsta.strNombreBD = tercera.strNombreBD = kDsnPostgres;
    enOtra.cnnBD->abre(kDsnPostgresOtra, UsuarioPostgres(), ClavePostgres());
    enEsta.cnnBD->abre(kDsnPostgres, UsuarioPostgres(), ClavePostgres());
    tercera.cnnBD->abre(kDsnPostgres, UsuarioPostgres(), ClavePostgres());

    const QString deEsta = QStringLiteral("kelvora-cli del usuario ANA en equipo-a.oficina.local, proceso 4242, "
                                          "desde 13/12/2026 22:40:05");
    const auto otra = TomaBloqueoEjecucion(enOtra, QStringLiteral("kelvora del usuario LUIS en equipo-b"));
    ASSERT_TRUE(otra);
    const auto esta = TomaBloqueoEjecucion(enEsta, deEsta);
    ASSERT_TRUE(esta);
    EXPECT_FALSE(TomaBloqueoEjecucion(tercera, QStringLiteral("kelvora del usuario EVA en equipo-c")));
    ASSERT_EQ(pantallas[2].mensajes.size(), 1);
    EXPECT_TRUE(pantallas[2].mensajes[0].texto.startsWith(
        QStringLiteral("Otra copia está actualizando esta base de datos: kelvora-cli del usuario ANA en..., desde "
                       "13/12/2026 22:40:05 (rol ")))
        << pantallas[2].mensajes[0].texto.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Motores, BloqueoEnMotor, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
