#include "engine/EnFamilia.h"
#include "updates/BloqueoEjecucion.h"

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

INSTANTIATE_TEST_SUITE_P(Motores, BloqueoEnMotor, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
