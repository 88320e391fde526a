#include "app/PantallaQt.h"
#include "db/ConectaBaseDatos.h"
#include "db/Configuracion.h"
#include "db/Contexto.h"

#include <QApplication>

using namespace kelvora;

// The desktop program: prepares the settings and proves that the configured
// data source opens. The login and the catalogue come next.
int main(int argc, char *argv[])
{
    QApplication aplicacion(argc, argv);
    PantallaQt pantalla;
    Contexto ctx(pantalla);
    ctx.utilidades().Inicializa();
    ConfiguraMotorJet(ctx);
    LeeConfiguracion(ctx);
    if (!ConectaBaseDatos(ctx, QString(), QString()))
        return 3;
    ctx.cnnBD->cierra();
    pantalla.mensaje(QStringLiteral("La base de datos %1 está disponible.").arg(ctx.strNombreBD),
                     kNombreProducto, Icono::Informacion, Botones::Aceptar);
    return 0;
}
