#include "app/Imagenes.h"

#include <QDir>
#include <QGuiApplication>

// Saves the application's logo as the icon of the installation: for every
// size N given, FOLDER/NxN/apps/kelvora.png, the layout of an icon theme.
int main(int argc, char *argv[])
{
    QGuiApplication aplicacion(argc, argv);
    const QStringList argumentos = aplicacion.arguments().mid(1);
    if (argumentos.size() < 2) {
        qCritical("uso: kelvora-icono CARPETA TAMAÑO...");
        return 64;
    }
    const QDir tema(argumentos[0]);
    for (const QString &tamano : argumentos.mid(1)) {
        const int lado = tamano.toInt();
        const QString carpeta = QStringLiteral("%1x%1/apps").arg(lado);
        if (lado <= 0 || !tema.mkpath(carpeta)
            || !kelvora::LogoAplicacion(lado).save(tema.filePath(carpeta + QStringLiteral("/kelvora.png")))) {
            qCritical("kelvora-icono: no se pudo guardar el icono de %s", qPrintable(tamano));
            return 1;
        }
    }
    return 0;
}
