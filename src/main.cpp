#include "app/AsistenteConexion.h"
#include "app/Inicio.h"
#include "app/PantallaQt.h"
#include "app/Terminacion.h"
#include "app/VentanaPrincipal.h"
#include "inicio/Arranque.h"
#include "comun/Contexto.h"
#include "comun/FinPrograma.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace kelvora;

namespace {

const char *const kAyuda =
    "uso: kelvora [--help | --version]\n"
    "\n"
    "Actualizador de la base de datos de Tervion: el programa de escritorio.\n"
    "Lee Tervion.INI solo de $TERVION_SYSTEM_DIR cuando está dada; si no, de\n"
    "$XDG_CONFIG_HOME/kelvora (~/.config/kelvora) o de /etc. Abre el origen de\n"
    "datos ODBC que nombra y pide el ingreso de un usuario de la tabla Usuario.\n"
    "Sin configuración, o si el origen de datos no abre, ofrece el asistente de\n"
    "conexión. Sin pantalla gráfica, use kelvora-cli.\n"
    "\n"
    "Variables: TERVION_SYSTEM_DIR, KELVORA_APP_DIR (la carpeta que contiene\n"
    "Archivos), ODBCINI (un odbc.ini propio).\n"
    "Manual: man kelvora; la línea de órdenes: kelvora-cli --help\n";

constexpr int kSalidaUso = 64;
constexpr int kSinPantalla = 3;

QtMessageHandler manejadorDeQt = nullptr;

// Qt ends the program when no window system can be reached, with a text
// that speaks of reinstalling it; this one says what is missing and what
// to use instead.
void SinPantalla(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto)
{
    if (tipo == QtFatalMsg && texto.contains(u"platform plugin")) {
        std::fputs("kelvora: no se puede abrir la pantalla gráfica (revise DISPLAY o WAYLAND_DISPLAY).\n"
                   "Sin ventanas, use kelvora-cli: vea kelvora-cli --help\n",
                   stderr);
        std::_Exit(kSinPantalla);
    }
    if (manejadorDeQt)
        manejadorDeQt(tipo, contexto, texto);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(tipo, contexto, texto)));
}

} // namespace

// The desktop program: the main window is created first; the start-up
// sequence and the login come before it is shown.
int main(int argc, char *argv[])
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kAyuda, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("kelvora " KELVORA_VERSION);
        return 0;
    }
    manejadorDeQt = qInstallMessageHandler(SinPantalla);
    QApplication aplicacion(argc, argv);
    qInstallMessageHandler(manejadorDeQt);
    // Qt has taken its own options (-platform, -style...); nothing else is
    // the program's.
    if (aplicacion.arguments().size() > 1) {
        std::fprintf(stderr, "kelvora: opción desconocida: %s\nVea las opciones con: kelvora --help\n",
                     qPrintable(aplicacion.arguments().at(1)));
        return kSalidaUso;
    }
    // Qt's own texts (the file dialogs, "Mostrar detalles...") in Spanish.
    QTranslator traduccion;
    if (traduccion.load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&traduccion);
    PantallaQt pantalla;
    Contexto ctx(pantalla);
    ctx.aviso = [](const QString &texto) { qWarning().noquote() << texto; };
    Terminacion fin;
    VentanaPrincipal ventana(ctx, fin);
    pantalla.conecta(&ventana);
    try {
        const auto bloqueo = Arranca(ctx, QFileInfo(QCoreApplication::applicationFilePath()).baseName(),
                                     [&ctx] { return MuestraAsistenteConexion(ctx); });
        if (!MuestraInicio(ctx, fin))
            return *fin.codigo();
        ventana.show();
        ventana.IniciarControl();
        const int salida = aplicacion.exec();
        return fin.codigo().value_or(salida);
    } catch (const FinPrograma &final) {
        return final.codigoSalida();
    }
}
