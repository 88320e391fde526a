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

using namespace kelvora;

// The desktop program: the main window is created first; the start-up
// sequence and the login come before it is shown.
int main(int argc, char *argv[])
{
    QApplication aplicacion(argc, argv);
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
        const auto bloqueo = Arranca(ctx, QFileInfo(QCoreApplication::applicationFilePath()).baseName());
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
