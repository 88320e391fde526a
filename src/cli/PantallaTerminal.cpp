#include "cli/PantallaTerminal.h"

#include <unistd.h>

namespace kelvora {

namespace {

QString EnUnaLinea(QString texto)
{
    return texto.replace(QStringLiteral("\r\n"), QStringLiteral(" / ")).replace(u'\n', QStringLiteral(" / "));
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
}

Respuesta PantallaTerminal::mensaje(const QString &texto, const QString &titulo, Icono, Botones botones)
{
    terminaLineaViva();
    errores_ << titulo << ": " << EnUnaLinea(texto) << Qt::endl;
    return botones == Botones::SiNo ? Respuesta::No : Respuesta::Aceptar;
}

bool PantallaTerminal::preguntaError(qint32, const QString &, const QString &texto)
{
    terminaLineaViva();
    errores_ << kTituloAplicacion << ": " << EnUnaLinea(texto) << " "
             << (terminaEnError_ ? "Sí (--on-error stop)" : "No (--on-error continue)") << Qt::endl;
    return terminaEnError_;
}

void PantallaTerminal::muestra(Control control)
{
    if (control == Control::Proceso) {
        terminaLineaViva();
        errores_ << proceso() << Qt::endl;
        return;
    }
    if (!esTerminal_)
        return;
    const float tope = maximo() > 0 ? maximo() : 1;
    const int ancho = 30;
    const int lleno = qBound(0, int(ancho * valor() / tope), ancho);
    errores_ << "\r[" << QString(lleno, u'#') << QString(ancho - lleno, u' ') << "] " << registros() << "   "
             << Qt::flush;
    lineaViva_ = true;
}

} // namespace kelvora
