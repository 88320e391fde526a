#include "comun/LineaDeProgreso.h"
#include "db/Vigia.h"
#include "support/PantallaGrabadora.h"

#include <chrono>
#include <mutex>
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

// The call stays on the caller's thread while the watchdog tells how long
// it has waited, in rising counts, and the caller tells 0 once it returned;
// a short call says nothing. After a quiet spell the watchdog sleeps and
// the next long call wakes it.
TEST(Espera, LaVigiaCuentaLaLlamadaQueSigueEnElLlamador)
{
    std::mutex mutex;
    QList<qint64> avisos;
    QList<std::thread::id> hilos;
    Vigia vigia([&](qint64 ms) {
        const std::lock_guard<std::mutex> cerrojo(mutex);
        avisos << ms;
        hilos << std::this_thread::get_id();
    });
    const std::thread::id llamador = std::this_thread::get_id();
    const auto larga = [&] {
        return vigia.vigila([&] {
            EXPECT_EQ(std::this_thread::get_id(), llamador);
            std::this_thread::sleep_for(std::chrono::milliseconds(4 * Vigia::kPasoMs));
            return 7;
        });
    };
    for (const int pausa : {0, 2 * Vigia::kQuietudMs}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pausa));
        EXPECT_EQ(larga(), 7);
        const std::lock_guard<std::mutex> cerrojo(mutex);
        ASSERT_GE(avisos.size(), 3) << "tras una pausa de " << pausa << " ms";
        EXPECT_EQ(avisos.last(), 0);
        EXPECT_EQ(hilos.last(), llamador);
        EXPECT_GE(avisos.first(), Vigia::kPasoMs);
        for (qsizetype i = 1; i + 1 < avisos.size(); ++i) {
            EXPECT_GT(avisos[i], avisos[i - 1]);
            EXPECT_NE(hilos[i], llamador);
        }
        avisos.clear();
        hilos.clear();
    }

    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(vigia.vigila([i] { return i; }), i);
    const std::lock_guard<std::mutex> cerrojo(mutex);
    EXPECT_TRUE(avisos.isEmpty());
}

} // namespace
