#include "app/Terminacion.h"

#include <QApplication>
#include <QWidget>

namespace kelvora {

void Terminacion::ahora(int codigoSalida)
{
    codigo_ = codigoSalida;
    for (QWidget *ventana : QApplication::topLevelWidgets())
        ventana->hide();
    QCoreApplication::exit(codigoSalida);
}

} // namespace kelvora
