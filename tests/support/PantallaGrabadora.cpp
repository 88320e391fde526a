#include "support/PantallaGrabadora.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace kelvora {

namespace {

// Every text the screen is given must read as written: UTF-8 taken for
// Latin-1 shows "nÃºmero" for "número", a lead byte of a two-byte sequence
// followed by a continuation byte, as two characters.
void LeeComoSeEscribio(const QString &texto)
{
    static const QRegularExpression malLeido(QStringLiteral("[\\x{C2}-\\x{F4}][\\x{80}-\\x{BF}]"));
    if (const QRegularExpressionMatch m = malLeido.match(texto); m.hasMatch())
        ADD_FAILURE() << "texto con UTF-8 leído como Latin-1 (" << m.captured().toStdString()
                      << "): " << texto.toStdString();
}

} // namespace

Respuesta PantallaGrabadora::mensaje(const QString &texto, const QString &titulo, Icono icono,
                                     Botones botones)
{
    LeeComoSeEscribio(texto);
    LeeComoSeEscribio(titulo);
    mensajes.append({texto, titulo, icono, botones});
    return botones == Botones::SiNo ? Respuesta::Si : Respuesta::Aceptar;
}

bool PantallaGrabadora::preguntaError(qint32 numero, const QString &descripcion, const QString &resumen)
{
    LeeComoSeEscribio(descripcion);
    LeeComoSeEscribio(resumen);
    preguntas.append({numero, descripcion, resumen});
    return respuestasError.isEmpty() ? respuestaError : respuestasError.takeFirst();
}

void PantallaGrabadora::fijaPuntero(Puntero puntero)
{
    punteros.append(puntero);
    puntero_ = puntero;
}

void PantallaGrabadora::muestra(Control control)
{
    switch (control) {
    case Control::Barra:
        progreso << QStringLiteral("barra %1/%2").arg(valor()).arg(maximo());
        break;
    case Control::Proceso:
        LeeComoSeEscribio(proceso());
        progreso << QStringLiteral("proceso ") + proceso();
        if (errorAlMostrarProceso)
            throw *errorAlMostrarProceso;
        break;
    case Control::Registros:
        progreso << QStringLiteral("registros ") + registros();
        break;
    }
}

} // namespace kelvora
