#include "app/PantallaQt.h"

#include "app/VentanaPrincipal.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

namespace kelvora {

namespace {

QMessageBox::Icon IconoQt(Icono icono)
{
    switch (icono) {
    case Icono::Informacion:
        return QMessageBox::Information;
    case Icono::Exclamacion:
        return QMessageBox::Warning;
    case Icono::Critico:
        return QMessageBox::Critical;
    case Icono::Pregunta:
        return QMessageBox::Question;
    case Icono::Ninguno:
        break;
    }
    return QMessageBox::NoIcon;
}

// Paints what changed now: during a run the thread does not return to the
// event loop, and input to the main window is dropped meanwhile.
void PintaYa()
{
    QCoreApplication::processEvents();
}

} // namespace

Respuesta PantallaQt::mensaje(const QString &texto, const QString &titulo, Icono icono, Botones botones)
{
    QMessageBox caja(IconoQt(icono), titulo, texto,
                     botones == Botones::SiNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                     QApplication::activeWindow());
    if (botones == Botones::SiNo) {
        caja.button(QMessageBox::Yes)->setText(QStringLiteral("&Sí"));
        caja.button(QMessageBox::No)->setText(QStringLiteral("&No"));
    } else {
        caja.button(QMessageBox::Ok)->setText(QStringLiteral("Aceptar"));
    }
    switch (caja.exec()) {
    case QMessageBox::Yes:
        return Respuesta::Si;
    case QMessageBox::No:
        return Respuesta::No;
    default:
        return Respuesta::Aceptar;
    }
}

bool PantallaQt::preguntaError(qint32, const QString &, const QString &texto)
{
    return mensaje(texto, kTituloAplicacion, Icono::Critico, Botones::SiNo) == Respuesta::Si;
}

void PantallaQt::fijaPuntero(Puntero puntero)
{
    if (puntero == puntero_)
        return;
    if (puntero == Puntero::Ocupado)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    puntero_ = puntero;
}

void PantallaQt::refrescaBotones()
{
    if (ventana_)
        ventana_->RefrescaBotones();
    PintaYa();
}

// The wait for the server follows the status text in lblProceso.
void PantallaQt::muestraEspera()
{
    if (!ventana_)
        return;
    ventana_->lblProceso()->setText(espera().isEmpty() ? proceso() : proceso() + QStringLiteral("  ") + espera());
    ventana_->lblProceso()->repaint();
    PintaYa();
}

void PantallaQt::muestra(Control control)
{
    if (!ventana_)
        return;
    switch (control) {
    case Control::Barra: {
        const float tope = maximo() > 0 ? maximo() : 1;
        ventana_->proValida()->setValue(qBound(0, qRound(1000 * valor() / tope), 1000));
        ventana_->proValida()->repaint();
        break;
    }
    case Control::Proceso:
        ventana_->lblProceso()->setText(proceso());
        ventana_->lblProceso()->repaint();
        break;
    case Control::Registros:
        ventana_->lblRegs()->setText(registros());
        ventana_->lblRegs()->repaint();
        break;
    }
    PintaYa();
}

} // namespace kelvora
