#include "cli/PantallaTerminal.h"

#include "comun/LineaDeProgreso.h"

#include <unistd.h>

namespace kelvora {

namespace {

// A text on one line of the terminal: its line ends as " / " and any other
// control character as "?", so that a value quoted by the engine cannot send
// the terminal escape sequences of its own.
QString EnUnaLinea(QString texto)
{
    texto.replace(QStringLiteral("\r\n"), QStringLiteral(" / ")).replace(u'\n', QStringLiteral(" / "));
    for (QChar &c : texto)
        if (c.category() == QChar::Other_Control)
            c = u'?';
    return texto;
}

} // namespace

PantallaTerminal::PantallaTerminal(bool terminaEnError)
    : errores_(stderr), terminaEnError_(terminaEnError), esTerminal_(isatty(STDERR_FILENO) == 1)
{
}

void PantallaTerminal::terminaLineaViva()
{
    if (lineaViva_)
        errores_ << "\n";
    lineaViva_ = false;
    anchoDibujado_ = 0;
}

void PantallaTerminal::cuentaCalladas()
{
    if (calladas_ == 0)
        return;
    terminaLineaViva();
    errores_ << "kelvora-cli: " << calladas_
             << (calladas_ == 1 ? " línea de error más no se mostró" : " líneas de error más no se mostraron")
             << "; la última: " << ultimaCallada_ << Qt::endl;
    calladas_ = 0;
    ultimaCallada_.clear();
    descripcionCallada_.clear();
}

Respuesta PantallaTerminal::mensaje(const QString &texto, const QString &titulo, Icono, Botones botones)
{
    const QString linea = titulo + QStringLiteral(": ") + EnUnaLinea(texto);
    const Respuesta respuesta = botones == Botones::SiNo ? Respuesta::No : Respuesta::Aceptar;
    if (calladas_ > 0 && texto == QStringLiteral("Error: ") + descripcionCallada_) {
        ++calladas_;
        ultimaCallada_ = linea;
        return respuesta;
    }
    cuentaCalladas();
    terminaLineaViva();
    errores_ << linea << Qt::endl;
    return respuesta;
}

bool PantallaTerminal::preguntaError(qint32 numero, const QString &descripcion, const QString &resumen)
{
    const QString linea = kTituloAplicacion + QStringLiteral(": ") + EnUnaLinea(resumen) + QStringLiteral(" / Número: ")
                          + QString::number(numero) + QStringLiteral(" / ") + EnUnaLinea(descripcion) + QStringLiteral(" / ")
                          + kPreguntaDeError + u' '
                          + (terminaEnError_ ? u"Sí (--on-error stop)"_qs : u"No (--on-error continue)"_qs);
    if (++preguntasDeLaTarea_ > kLineasDeError) {
        if (calladas_ == 0) {
            terminaLineaViva();
            errores_ << "kelvora-cli: más de " << kLineasDeError
                     << " errores en esta tarea; los siguientes se cuentan sin mostrarlos (el informe del final los "
                        "resume por número)"
                     << Qt::endl;
        }
        ++calladas_;
        ultimaCallada_ = linea;
        descripcionCallada_ = descripcion;
        return terminaEnError_;
    }
    terminaLineaViva();
    errores_ << linea << Qt::endl;
    return terminaEnError_;
}

// The count restarts with each task and whenever a loader sets the bar back
// to 0; the line is drawn at most ten times a second, and when the bar
// fills.
void PantallaTerminal::muestra(Control control)
{
    if (control == Control::Proceso) {
        cuentaCalladas();
        preguntasDeLaTarea_ = 0;
        terminaLineaViva();
        errores_ << proceso() << Qt::endl;
        desde_.start();
        return;
    }
    if (!esTerminal_ || proceso().isEmpty())
        return;
    if (valor() == 0 || !desde_.isValid())
        desde_.start();
    const bool llena = valor() >= maximo() && valorDibujado_ < maximo();
    if (dibujada_.isValid() && dibujada_.elapsed() < 100 && !llena)
        return;
    dibujaLinea();
}

void PantallaTerminal::dibujaLinea()
{
    dibujada_.start();
    valorDibujado_ = valor();
    const QString linea = LineaDeProgreso(proceso(), valor(), maximo(), double(desde_.elapsed()) / 1000, espera());
    errores_ << '\r' << linea << QString(std::max<qsizetype>(0, anchoDibujado_ - linea.size()), u' ') << Qt::flush;
    anchoDibujado_ = linea.size();
    lineaViva_ = true;
}

// On a terminal the live line counts the wait each second; otherwise the
// wait gets one line when it starts.
void PantallaTerminal::muestraEspera()
{
    if (esTerminal_) {
        if (!proceso().isEmpty())
            dibujaLinea();
        return;
    }
    if (espera().isEmpty()) {
        esperaAnotada_ = false;
        return;
    }
    if (esperaAnotada_)
        return;
    esperaAnotada_ = true;
    errores_ << espera() << Qt::endl;
}

} // namespace kelvora
