#include "support/PantallaGrabadora.h"

namespace kelvora {

Respuesta PantallaGrabadora::mensaje(const QString &texto, const QString &titulo, Icono icono,
                                     Botones botones)
{
    mensajes.append({texto, titulo, icono, botones});
    return botones == Botones::SiNo ? Respuesta::Si : Respuesta::Aceptar;
}

bool PantallaGrabadora::preguntaError(qint32 numero, const QString &descripcion, const QString &resumen)
{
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
