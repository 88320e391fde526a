#include "comun/LineaDeProgreso.h"
#include "db/HiloDeEspera.h"
#include "support/PantallaGrabadora.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace kelvora;

namespace {

// The wait shows only past ten seconds, in minutes and seconds, and takes
// the place of the rate on the live line.
TEST(Espera, TextoDespuesDeDiezSegundos)
{
    EXPECT_EQ(TextoDeEspera(0), QString());
    EXPECT_EQ(TextoDeEspera(10000), QString());
    EXPECT_EQ(TextoDeEspera(10001), u"esperando al servidor (0:10)");
    EXPECT_EQ(TextoDeEspera(130900), u"esperando al servidor (2:10)");
    const QString linea = LineaDeProgreso(QStringLiteral("Actualizando Tabla de Cups . . ."), 1000, 7277, 30,
                                          TextoDeEspera(130000));
    EXPECT_TRUE(linea.endsWith(u"1000/7277  esperando al servidor (2:10)")) << linea.toStdString();
    EXPECT_FALSE(linea.contains(u"/s"));
}

// The screen hears of the wait when its text changes: once it passes ten
// seconds, each new second, and once more when the server answered.
TEST(Espera, LaPantallaSeEnteraCuandoCambiaElTexto)
{
    PantallaGrabadora pantalla;
    for (const qint64 ms : {250, 5000, 10250, 10500, 11000, 11250, 0})
        pantalla.fijaEspera(ms);
    EXPECT_EQ(pantalla.progreso, (QStringList{QStringLiteral("espera esperando al servidor (0:10)"),
                                              QStringLiteral("espera esperando al servidor (0:11)"),
                                              QStringLiteral("espera ")}));
    EXPECT_TRUE(pantalla.espera().isEmpty());
}

// The call runs on the thread while the caller hears how long it has
// waited, and once more with 0 at the end; a short call says nothing.
TEST(Espera, ElHiloHaceLaLlamadaMientrasElLlamadorCuenta)
{
    HiloDeEspera hilo;
    QList<qint64> avisos;
    const auto anota = [&](qint64 ms) { avisos << ms; };
    const std::thread::id llamador = std::this_thread::get_id();
    std::thread::id enLaLlamada;
    EXPECT_EQ(hilo.ejecuta(
                  [&]() -> short {
                      enLaLlamada = std::this_thread::get_id();
                      std::this_thread::sleep_for(std::chrono::milliseconds(4 * HiloDeEspera::kPasoMs));
                      return 7;
                  },
                  anota),
              7);
    EXPECT_NE(enLaLlamada, llamador);
    ASSERT_GE(avisos.size(), 3);
    EXPECT_EQ(avisos.last(), 0);
    for (qsizetype i = 1; i + 1 < avisos.size(); ++i)
        EXPECT_GT(avisos[i], avisos[i - 1]);

    avisos.clear();
    EXPECT_EQ(hilo.ejecuta([]() -> short { return 1; }, anota), 1);
    EXPECT_TRUE(avisos.isEmpty());
}

} // namespace
