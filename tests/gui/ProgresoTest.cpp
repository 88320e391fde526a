#include "app/PantallaQt.h"
#include "app/SegundoPlano.h"
#include "app/Terminacion.h"
#include "app/VentanaPrincipal.h"
#include "comun/Contexto.h"
#include "loaders/maquinaria/Cargador.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

using namespace kelvora;

namespace {

// Counts the paint events a widget receives.
class ContadorDePinturas : public QObject {
public:
    explicit ContadorDePinturas(QWidget *widget) { widget->installEventFilter(this); }
    int pinturas = 0;

protected:
    bool eventFilter(QObject *, QEvent *evento) override
    {
        pinturas += evento->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// The main window with the desktop program's screen and its progress panel
// shown.
struct PanelALaVista {
    PanelALaVista()
    {
        pantalla.conecta(&ventana);
        ventana.show();
        ventana.frmProgreso()->show();
    }

    PantallaQt pantalla;
    Contexto ctx{pantalla};
    Terminacion fin;
    VentanaPrincipal ventana{ctx, fin};
};

// A file longer than its loader's estimate raises the bar's maximum with
// every line past it. The panel is still painted about twenty times a
// second, not once per line; the bar shows that the load goes on (busy)
// instead of standing full; it is full again once the loader fills it. The
// same whether the load runs on the window's thread or, as a run does, on a
// thread of its own, whose panel the window's thread paints.
TEST(PanelDeProgreso, PasadaLaEstimacionSePintaConMesura)
{
    for (const bool enSuHilo : {false, true}) {
        SCOPED_TRACE(enSuHilo ? "en su hilo" : "en el de la ventana");
        PanelALaVista panel;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel.ventana));
        PantallaQt &pantalla = panel.pantalla;
        Contexto &ctx = panel.ctx;
        VentanaPrincipal &ventana = panel.ventana;
        QProgressBar *barra = ventana.proValida();
        const ContadorDePinturas contador(ventana.lblRegs()); // the bar, when busy, also paints by itself
        qint64 lineas = 0;
        double segundos = 0;
        const auto carga = [&] {
            Cargador cargador(ctx, PoliticaCarga::Sale, 1);
            cargador.fijaProgreso(100);
            for (int i = 0; i < 100; ++i)
                cargador.avanza();
            EnLaVentana([&] { EXPECT_EQ(barra->value(), barra->maximum()) << "al llegar a la estimación la barra se ve llena"; });
            const int antes = contador.pinturas;
            QElapsedTimer reloj;
            reloj.start();
            while (reloj.elapsed() < 1000) {
                cargador.avanza();
                ++lineas;
            }
            segundos = double(reloj.elapsed()) / 1000;
            EnLaVentana([&] {
                const int pinturas = contador.pinturas - antes;
                EXPECT_LE(pinturas / segundos, 50.0) << pinturas << " pinturas en " << segundos << " s";
                EXPECT_GE(pinturas, 1);
                EXPECT_EQ(barra->minimum(), 0);
                EXPECT_EQ(barra->maximum(), 0) << "pasada la estimación la barra muestra que sigue trabajando";
            });
            cargador.llenaBarra();
            return 0;
        };
        if (enSuHilo)
            EnSegundoPlano(carga);
        else
            carga();
        EXPECT_GT(lineas, 1000) << "la prueba no pasó de la estimación lo bastante";
        EXPECT_EQ(barra->maximum(), 1000);
        EXPECT_EQ(barra->value(), 1000);
        EXPECT_EQ(ventana.lblRegs()->text(), QString::number(100 + lineas)) << "la cuenta final se ve";
    }
}

// While a run's statement waits for a server, the connection's watchdog
// tells the screen from a third thread: the window's thread shows the wait
// beside the status text, and takes it away once the run's thread says the
// server answered.
TEST(PanelDeProgreso, LaEsperaDelServidorSeVeMientrasLaEjecucionEspera)
{
    PanelALaVista panel;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel.ventana));
    PantallaQt &pantalla = panel.pantalla;
    VentanaPrincipal &ventana = panel.ventana;
    QString durante;
    EnSegundoPlano([&] {
        pantalla.fijaProceso(QStringLiteral("Actualizando Tabla de Cups . . ."));
        std::thread([&] { pantalla.fijaEspera(130000); }).join();
        EnLaVentana([&] { durante = ventana.lblProceso()->text(); });
        pantalla.fijaEspera(0);
        return 0;
    });
    EXPECT_EQ(durante, u"Actualizando Tabla de Cups . . .  esperando al servidor (2:10)");
    EXPECT_EQ(ventana.lblProceso()->text(), u"Actualizando Tabla de Cups . . .");
}

// After "Mostrar los detalles", which keeps the focus, Enter still answers
// no: the run goes on.
TEST(PreguntaDeError, EnterTrasLosDetallesRespondeNo)
{
    PantallaQt pantalla;
    bool detallesVistos = false;
    QTimer::singleShot(100, [&] {
        auto *caja = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(caja);
        for (QAbstractButton *boton : caja->buttons())
            if (caja->buttonRole(boton) == QMessageBox::ActionRole) {
                boton->click();
                boton->setFocus();
                detallesVistos = true;
            }
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : caja, Qt::Key_Return);
        // Should Enter have left the box open, a yes ends the wait and fails below.
        QTimer::singleShot(500, caja, [caja] { caja->button(QMessageBox::Yes)->click(); });
    });
    EXPECT_FALSE(pantalla.preguntaError(-2147217900, QStringLiteral("texto del motor"), QStringLiteral("Resumen.")));
    EXPECT_TRUE(detallesVistos);
}

} // namespace
