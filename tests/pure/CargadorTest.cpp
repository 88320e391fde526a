/*
 * Tests how Cargador::paso reacts to an Error thrown inside a step under each PoliticaCarga, and
 * how fijaProgreso, avanza and llenaBarra drive the progress shown. A PantallaGrabadora records
 * the questions and messages and answers them with respuestaError. The fixture's Contexto wraps
 * that screen, so counts add up across the Cargador objects in one test.
 */
#include "comun/Contexto.h"
#include "comun/FinPrograma.h"
#include "loaders/maquinaria/Cargador.h"
#include "support/PantallaGrabadora.h"

#include <gtest/gtest.h>

using namespace kelvora;

namespace {

class Politicas : public ::testing::Test {
protected:
    // Runs one step that throws an Error with the given number. paso returns true when loading
    // should go on.
    bool falla(Cargador &cargador, qint32 numeroError)
    {
        return cargador.paso([&] { throw Error(numeroError, QStringLiteral("falla")); });
    }

    PantallaGrabadora pantalla;
    Contexto ctx{pantalla};
};

// Leave: the tolerated numbers pass silently; another error asks, and a no
// makes the loader return. Continue: every error asks, and a no goes on.
TEST_F(Politicas, SalirYContinuar)
{
    Cargador sale(ctx, PoliticaCarga::Sale);
    EXPECT_TRUE(falla(sale, numero::ComandoRechazado));
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_FALSE(falla(sale, numero::ArchivoNoEncontrado));
    EXPECT_EQ(pantalla.preguntas.size(), 1);

    Cargador continua(ctx, PoliticaCarga::Continua);
    EXPECT_TRUE(falla(continua, numero::ComandoRechazado));
    EXPECT_TRUE(falla(continua, numero::ArgumentoInvalido));
    // Three questions: one from the Sale loader and two from the Continua loader, because both
    // share the one screen.
    EXPECT_EQ(pantalla.preguntas.size(), 3);
}

TEST_F(Politicas, UnSiTerminaTrasElMensaje)
{
    // The screen will answer yes to the error question.
    pantalla.respuestaError = true;
    Cargador cargador(ctx, PoliticaCarga::Continua);
    EXPECT_THROW(falla(cargador, numero::ViolacionIntegridad), FinPrograma);
    ASSERT_EQ(pantalla.mensajes.size(), 1);
    EXPECT_EQ(pantalla.mensajes[0].texto, u"Error: falla");
}

TEST_F(Politicas, PasoDeProgreso)
{
    Cargador cargador(ctx, PoliticaCarga::Sale);
    // With a limit of 2 and three steps, the maximum follows the count up to 3.
    cargador.fijaProgreso(2);
    for (int i = 0; i < 3; ++i)
        cargador.avanza();
    EXPECT_EQ(pantalla.maximo(), 3);
    EXPECT_EQ(pantalla.valor(), 3);
    EXPECT_EQ(pantalla.registros(), u"3");
    cargador.fijaProgreso(10);
    cargador.avanza();
    // llenaBarra moves the value to the limit last set, 10.
    cargador.llenaBarra();
    EXPECT_EQ(pantalla.valor(), 10);
}

} // namespace
