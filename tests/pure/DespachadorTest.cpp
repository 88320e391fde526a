/*
 * Tests for the update dispatcher, which runs the routine bound to a key against a Contexto whose
 * screen is a PantallaGrabadora. That screen records progress entries, status text, pointers,
 * questions and messages, so each test checks what the dispatcher did only by reading those
 * records. gtest builds the fixture anew for every test, so each test starts with a clean
 * recording screen and a context built on it. The cases cover unknown keys, keys that leave the
 * status text alone, the key table measured against the catalog, errors raised while showing the
 * status, and the closing report after EjecutaTareas.
 */
#include "comun/Contexto.h"
#include "comun/FinPrograma.h"
#include "support/PantallaGrabadora.h"
#include "support/Temporal.h"
#include "updates/Catalogo.h"
#include "updates/ControlEjecucion.h"
#include "updates/Despachador.h"

#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kelvora;

namespace {

class Despachador : public ::testing::Test {
protected:
    PantallaGrabadora pantalla;
    // ctx is built from pantalla, so pantalla must be declared first; members are constructed in
    // declaration order.
    Contexto ctx{pantalla};
};

TEST_F(Despachador, ClaveDesconocidaNoEjecutaNadaYLlenaLaBarra)
{
    // "cups" is expected to behave exactly like the made-up key: neither may run anything.
    for (const char *clave : {"NoExiste", "cups"}) {
        // The bar is left at 3 of 50 with an earlier status text, and the counters are cleared, so
        // the checks see only what this call recorded.
        pantalla.fijaMaximo(50);
        pantalla.fijaValor(3);
        pantalla.fijaProceso(QStringLiteral("anterior"));
        pantalla.progreso.clear();
        pantalla.refrescos = 0;
        EjecutaActualizacion(ctx, QString::fromUtf8(clave));
        // An unknown key still reports zero records and fills the bar, taking it from 3 to its
        // maximum of 50.
        EXPECT_EQ(pantalla.progreso, QStringList({"registros 0", "barra 50/50"})) << clave;
        EXPECT_EQ(pantalla.proceso(), u"anterior");
        EXPECT_EQ(pantalla.refrescos, 2);
        EXPECT_TRUE(pantalla.mensajes.isEmpty());
        // No database command ran, so the command time stays at zero.
        EXPECT_EQ(ctx.cnnBD->tiempoComando(), 0);
    }
}

TEST_F(Despachador, TresClavesSinTextoConservanElAnterior)
{
    // These three keys set no status text of their own, so the text shown before the call must
    // survive it.
    for (const char *clave : {"Administradoras_Salud", "TipoGrupoDxRips", "TipoDxRips"}) {
        pantalla.fijaProceso(QStringLiteral("Actualizando Tipos de Documentos . . ."));
        EjecutaActualizacion(ctx, QString::fromUtf8(clave));
        EXPECT_EQ(pantalla.proceso(), u"Actualizando Tipos de Documentos . . .") << clave;
    }
}

TEST_F(Despachador, TablaDeCincuentaYOchoClavesConLasDelCatalogo)
{
    // The dispatcher table must hold 58 keys, and removeDuplicates returning 0 proves that none
    // repeats.
    QStringList claves = ClavesDelDespachador();
    EXPECT_EQ(claves.size(), 58);
    EXPECT_EQ(claves.removeDuplicates(), 0);
    int tareas = 0;
    // Every catalog node that is a task must be dispatchable. The other 9 of the 65 nodes are not
    // tasks and are not looked up, and 2 of the 58 keys belong to no catalog task.
    for (const NodoCatalogo &nodo : Catalogo())
        if (nodo.esTarea()) {
            ++tareas;
            EXPECT_TRUE(claves.contains(nodo.claveTabla)) << nodo.claveTabla.toStdString();
        }
    EXPECT_EQ(Catalogo().size(), 65);
    EXPECT_EQ(tareas, 56);
}

// A status step that fails with a tolerated number is passed over and the
// row's routine still runs (the services loader, on an empty file, shows its
// busy pointer).
TEST_F(Despachador, NumerosIgnoradosSiguen)
{
    // The Servicios routine is given an Archivos/Servicios.txt under the application path; the
    // file is empty, so there is nothing to load.
    CarpetaTemporal carpeta;
    QDir().mkpath(carpeta.ruta(QStringLiteral("Archivos")));
    carpeta.escribe(QStringLiteral("Archivos/Servicios.txt"), QByteArray());
    ctx.strRutaAplicacion = carpeta.ruta();
    for (const qint32 n : {numero::ObjetoInexistente, numero::ComandoRechazado, numero::NoEspecificado}) {
        // Showing the status text on the recording screen fails with this number.
        pantalla.errorAlMostrarProceso = Error(n, QStringLiteral("ya existe"));
        pantalla.punteros.clear();
        pantalla.fijaValor(0);
        EjecutaActualizacion(ctx, QStringLiteral("Servicios"));
        EXPECT_TRUE(pantalla.preguntas.isEmpty()) << n;
        // A value equal to the maximum shows that the bar was filled after the routine ran.
        EXPECT_EQ(pantalla.valor(), pantalla.maximo()) << n;
        EXPECT_TRUE(pantalla.punteros.contains(Puntero::Ocupado)) << "la rutina corrió después del paso que falló";
    }
}

TEST_F(Despachador, OtroErrorPreguntaYConNoVuelveSinLlenarLaBarra)
{
    // ViolacionIntegridad is not one of the tolerated numbers, so the dispatcher must ask the
    // person instead of passing over it.
    pantalla.errorAlMostrarProceso = Error(numero::ViolacionIntegridad, QStringLiteral("llave repetida"));
    pantalla.fijaMaximo(100);
    pantalla.fijaValor(5);
    EjecutaActualizacion(ctx, QStringLiteral("Servicios"));
    // With the default answer, the dispatcher returns after the single question, leaves the bar at
    // 5 of 100 and shows no message.
    ASSERT_EQ(pantalla.preguntas.size(), 1);
    EXPECT_EQ(pantalla.preguntas[0].numero, numero::ViolacionIntegridad);
    EXPECT_EQ(pantalla.valor(), 5);
    EXPECT_TRUE(pantalla.mensajes.isEmpty());
}

TEST_F(Despachador, OtroErrorConSiTerminaTrasElMensaje)
{
    pantalla.errorAlMostrarProceso = Error(numero::ViolacionIntegridad, QStringLiteral("llave repetida"));
    // Answering yes makes the dispatcher show the error and then end the program by throwing
    // FinPrograma with the error exit code.
    pantalla.respuestaError = true;
    try {
        EjecutaActualizacion(ctx, QStringLiteral("Servicios"));
        FAIL() << "el programa debía terminar";
    } catch (const FinPrograma &fin) {
        EXPECT_EQ(fin.codigoSalida(), FinPrograma::kPorError);
    }
    ASSERT_EQ(pantalla.mensajes.size(), 1);
    // The message is the error text prefixed with "Error: ", shown under the application title
    // with an OK button.
    EXPECT_EQ(pantalla.mensajes[0].texto, u"Error: llave repetida");
    EXPECT_EQ(pantalla.mensajes[0].titulo, kTituloAplicacion);
    EXPECT_EQ(pantalla.mensajes[0].botones, Botones::Aceptar);
}

TEST_F(Despachador, EjecucionConErroresNoSeInformaComoExitosa)
{
    const QList<NodoCatalogo> catalogo = Catalogo();
    const NodoCatalogo tarea = *std::find_if(catalogo.begin(), catalogo.end(), [](const NodoCatalogo &nodo) {
        return nodo.claveTabla == u"Servicios"; // not built yet
    });
    // EjecutaTareas returns the tasks that ended with errors; here the single Servicios task must
    // come back.
    const QList<NodoCatalogo> conError = EjecutaTareas(ctx, {tarea});
    ASSERT_EQ(conError.size(), 1);
    // The closing report must name the failed task and must not claim success.
    InformaFinDeEjecucion(ctx, conError);
    EXPECT_TRUE(pantalla.mensajes.back().texto.contains(u"Servicios (Servicios)"));
    EXPECT_NE(pantalla.mensajes.back().texto, u"Transaccion Exitosa");

    // An empty list of failed tasks gives the success text with the exclamation icon.
    InformaFinDeEjecucion(ctx, {});
    EXPECT_EQ(pantalla.mensajes.back().texto, u"Transaccion Exitosa");
    EXPECT_EQ(pantalla.mensajes.back().icono, Icono::Exclamacion);
}

} // namespace
