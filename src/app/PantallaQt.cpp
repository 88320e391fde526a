#include "app/PantallaQt.h"

#include "app/SegundoPlano.h"
#include "app/VentanaPrincipal.h"

#include <QApplication>
#include <QGridLayout>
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

// Paints what changed now, for work that keeps the window's thread busy
// outside a run (a run has a thread of its own).
void PintaYa()
{
    QCoreApplication::processEvents();
}

// The most the progress panel is repainted: about twenty times a second.
constexpr qint64 kIntervaloDePintura = 50;

} // namespace

void AnchoDelTitulo(QMessageBox &caja)
{
    QFont letra = caja.font();
    letra.setBold(true);
    // The title bar's buttons and margins, beside the text.
    const int ancho = QFontMetrics(letra).horizontalAdvance(caja.windowTitle()) + 160;
    if (auto *rejilla = qobject_cast<QGridLayout *>(caja.layout()))
        rejilla->addItem(new QSpacerItem(ancho, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), rejilla->rowCount(), 0,
                         1, rejilla->columnCount());
}

namespace {

Respuesta CajaDeMensaje(const QString &texto, const QString &titulo, Icono icono, Botones botones)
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
    AnchoDelTitulo(caja);
    switch (caja.exec()) {
    case QMessageBox::Yes:
        return Respuesta::Si;
    case QMessageBox::No:
        return Respuesta::No;
    default:
        return Respuesta::Aceptar;
    }
}

// What happened comes first in plain words; the number and the engine's
// text wait under the details. Enter and Escape answer no: the run goes on.
bool CajaDePreguntaDeError(qint32 numero, const QString &descripcion, const QString &resumen)
{
    QMessageBox caja(QMessageBox::Warning, kTituloAplicacion, resumen, QMessageBox::Yes | QMessageBox::No,
                     QApplication::activeWindow());
    caja.setInformativeText(kPreguntaDeError);
    caja.setDetailedText(QStringLiteral("Número: %1\n%2").arg(numero).arg(descripcion));
    caja.button(QMessageBox::Yes)->setText(QStringLiteral("&Sí"));
    caja.button(QMessageBox::No)->setText(QStringLiteral("&No"));
    caja.setDefaultButton(QMessageBox::No);
    caja.setEscapeButton(QMessageBox::No);
    // "Mostrar los detalles" keeps the focus once pressed: Enter must still
    // answer no, not hide the details again.
    for (QAbstractButton *boton : caja.buttons())
        if (auto *pulsador = qobject_cast<QPushButton *>(boton); pulsador && caja.buttonRole(boton) == QMessageBox::ActionRole)
            pulsador->setAutoDefault(false);
    AnchoDelTitulo(caja);
    return caja.exec() == QMessageBox::Yes;
}

} // namespace

// A run on a thread of its own waits, before it asks, while the stop
// question is on screen; the box itself shows on the window's thread.
Respuesta PantallaQt::mensaje(const QString &texto, const QString &titulo, Icono icono, Botones botones)
{
    pausaSiPregunta();
    Respuesta respuesta = Respuesta::Aceptar;
    EnLaVentana([&] { respuesta = CajaDeMensaje(texto, titulo, icono, botones); });
    return respuesta;
}

bool PantallaQt::preguntaError(qint32 numero, const QString &descripcion, const QString &resumen)
{
    pausaSiPregunta();
    bool terminar = false;
    EnLaVentana([&] { terminar = CajaDePreguntaDeError(numero, descripcion, resumen); });
    return terminar;
}

void PantallaQt::pausaSiPregunta()
{
    if (ventana_ && !EnElHiloDeLaVentana())
        ventana_->pausaSiPregunta();
}

void PantallaQt::fijaPuntero(Puntero puntero)
{
    EnLaVentana([&] {
        if (puntero == puntero_)
            return;
        if (puntero == Puntero::Ocupado)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
        puntero_ = puntero;
    });
}

void PantallaQt::refrescaBotones()
{
    EnLaVentana([this] {
        if (ventana_)
            ventana_->RefrescaBotones();
        PintaYa();
    });
}

// The wait for the server follows the status text in lblProceso. The
// connection's watchdog tells of it from its own thread: the label changes
// on the window's.
void PantallaQt::muestraEspera()
{
    if (!ventana_)
        return;
    const QString texto = espera().isEmpty() ? proceso() : proceso() + QStringLiteral("  ") + espera();
    // Always queued, even on the window's thread: the watchdog tells of the
    // wait under its lock, which no event handled here may need again.
    QMetaObject::invokeMethod(
        ventana_,
        [ventana = ventana_, texto] {
            ventana->lblProceso()->setText(texto);
            ventana->lblProceso()->repaint();
        },
        Qt::QueuedConnection);
}

// On the window's thread at once, painted before the call returns; from a
// run's thread queued to the window, whose event loop paints it.
template <typename Paso>
void PantallaQt::enLaVentanaSinEsperar(Paso paso)
{
    if (EnElHiloDeLaVentana()) {
        paso();
        PintaYa();
    } else {
        QMetaObject::invokeMethod(ventana_, paso, Qt::QueuedConnection);
    }
}

// Follows the bar's changes: a maximum raised while the value stood at it
// means the count went past the estimate; a value that goes back or any
// other new maximum is a new estimate; the full bar set again without a
// change is the routine filling it at its end.
void PantallaQt::sigueLaBarra()
{
    const bool sinCambio = maximo() == maximoVisto_ && valor() == valorVisto_;
    if (valor() < valorVisto_ || (desbordada_ && sinCambio))
        desbordada_ = false;
    else if (maximo() != maximoVisto_)
        desbordada_ = maximo() > maximoVisto_ && valor() >= maximoVisto_ && valor() > 0;
    maximoVisto_ = maximo();
    valorVisto_ = valor();
}

// A new status text is shown at once; the bar and the counter at most every
// kIntervaloDePintura milliseconds, and once when the bar fills. A run on a
// thread of its own stops here while the stop question is on screen.
void PantallaQt::muestra(Control control)
{
    if (!ventana_)
        return;
    pausaSiPregunta();
    if (control == Control::Barra)
        sigueLaBarra();
    const bool llena = !desbordada_ && valor() >= maximo();
    if (control != Control::Proceso && !(llena && !llenaPintada_) && pintada_.isValid()
        && pintada_.elapsed() < kIntervaloDePintura)
        return;
    llenaPintada_ = llena;
    pinta();
}

// What the panel shows, taken on the run's thread and painted on the
// window's.
void PantallaQt::pinta()
{
    pintada_.start();
    enLaVentanaSinEsperar([ventana = ventana_, desbordada = desbordada_, maximo = maximo(), valor = valor(),
                           proceso = proceso(), registros = registros()] {
        QProgressBar *barra = ventana->proValida();
        if (desbordada) {
            barra->setRange(0, 0); // busy: past the estimate
        } else {
            const float tope = maximo > 0 ? maximo : 1;
            barra->setRange(0, 1000);
            barra->setValue(qBound(0, qRound(1000 * valor / tope), 1000));
        }
        ventana->lblProceso()->setText(proceso);
        ventana->lblRegs()->setText(registros);
        barra->repaint();
        ventana->lblProceso()->repaint();
        ventana->lblRegs()->repaint();
    });
}

} // namespace kelvora
