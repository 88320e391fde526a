#include "support/PantallaGrabadora.h"

namespace kelvora {

Respuesta PantallaGrabadora::mensaje(const QString &texto, const QString &titulo, Icono icono,
                                     Botones botones)
{
    mensajes.append({texto, titulo, icono, botones});
    return botones == Botones::SiNo ? Respuesta::Si : Respuesta::Aceptar;
}

bool PantallaGrabadora::preguntaError(qint32 numero, const QString &descripcion, const QString &)
{
    preguntas.append({numero, descripcion});
    return respuestaError;
}

void PantallaGrabadora::fijaPuntero(Puntero puntero)
{
    punteros.append(puntero);
    puntero_ = puntero;
}

} // namespace kelvora
