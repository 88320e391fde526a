#include "app/AsistenteConexion.h"
#include "app/Inicio.h"
#include "app/PantallaQt.h"
#include "app/Terminacion.h"
#include "app/VentanaPrincipal.h"
#include "inicio/ArchivoIni.h"
#include "inicio/Configuracion.h"
#include "comun/Contexto.h"
#include "inicio/Demo.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

using namespace kelvora;

// Saves PNG pictures of the connection assistant on a machine without
// settings, of the login window and of the main window before, during and
// after a run of two tasks, against a fresh demo installation.
// Message boxes are answered by themselves after their picture is taken.

namespace {

void Guarda(QWidget *ventana, const QString &archivo)
{
    QCoreApplication::processEvents();
    ventana->grab().save(archivo);
}

void GuardaPantalla(const QString &archivo)
{
    QCoreApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(archivo);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication aplicacion(argc, argv);
    const QDir salida(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("capturas"));
    QDir().mkpath(salida.path());
    QTemporaryDir carpeta;
    const InstalacionDemo demo = CreaInstalacionDemo(carpeta.filePath(QStringLiteral("demo")), QStringLiteral("DEMO"),
                                                     QStringLiteral("CLAVE1"), QString());
    // A data source whose driver is not installed, for the failed test.
    EscribePerfil(demo.odbcIni, QStringLiteral("ODBC Data Sources"), QStringLiteral("Rota"),
                  QStringLiteral("Controlador sin instalar"));
    EscribePerfil(demo.odbcIni, QStringLiteral("Rota"), QStringLiteral("Driver"), QStringLiteral("NoInstalado"));

    PantallaQt pantalla;
    Contexto ctx(pantalla);

    // The assistant: no settings anywhere (the user's folders are empty).
    qunsetenv("TERVION_SYSTEM_DIR");
    qputenv("XDG_CONFIG_HOME", carpeta.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", carpeta.filePath(QStringLiteral("datos")).toUtf8());
    {
        AsistenteConexion asistente(ctx);
        asistente.show();
        Guarda(&asistente, salida.filePath(QStringLiteral("asistente.png")));
        asistente.origenes()->setCurrentIndex(asistente.origenes()->findData(QStringLiteral("Rota")));
        asistente.codCiudad()->setText(QStringLiteral("05001"));
        asistente.pruebaConexion();
        Guarda(&asistente, salida.filePath(QStringLiteral("asistente-prueba-fallida.png")));
        asistente.opcionNueva()->setChecked(true);
        asistente.usuarioNuevo()->setText(QStringLiteral("ADMIN"));
        asistente.claveNueva()->setText(QStringLiteral("CLAVE1"));
        asistente.codCiudad()->setText(QStringLiteral("0500"));
        asistente.guarda();
        Guarda(&asistente, salida.filePath(QStringLiteral("asistente-nueva.png")));
    }
    qputenv("TERVION_SYSTEM_DIR", demo.carpeta.toUtf8());
    Terminacion fin;
    VentanaPrincipal ventana(ctx, fin);
    pantalla.conecta(&ventana);
    LeeConfiguracion(ctx);

    Inicio inicio(ctx, fin);
    inicio.show();
    inicio.txtUsuario()->setText(QStringLiteral("DEMO"));
    Guarda(&inicio, salida.filePath(QStringLiteral("ingreso.png")));
    inicio.txtClave()->setText(QStringLiteral("CLAVE1"));
    inicio.intentaIngreso();
    inicio.hide();

    ventana.show();
    ventana.IniciarControl();
    Guarda(&ventana, salida.filePath(QStringLiteral("principal.png")));

    // Every message box of the run: a picture of the screen, then Aceptar.
    int cajas = 0;
    QTimer respuesta;
    QObject::connect(&respuesta, &QTimer::timeout, [&] {
        if (QWidget *caja = QApplication::activeModalWidget()) {
            if (cajas++ == 0) {
                Guarda(&ventana, salida.filePath(QStringLiteral("principal-ejecucion.png")));
                GuardaPantalla(salida.filePath(QStringLiteral("pantalla-ejecucion.png")));
            }
            caja->close();
        }
    });
    respuesta.start(300);
    QTreeWidget *arbol = ventana.trvOpciones();
    for (int indice : {31, 38, 1, 2}) { // Cups / Cups Vs Soat, Actualizar Base de Datos / Actualizar Estructura
        QTreeWidgetItemIterator it(arbol);
        for (int i = 1; i < indice && *it; ++i)
            ++it;
        ventana.pulsaNodo(*it);
    }
    Guarda(&ventana, salida.filePath(QStringLiteral("principal-marcadas.png")));
    ventana.aceptar();
    Guarda(&ventana, salida.filePath(QStringLiteral("principal-despues.png")));
    return 0;
}
