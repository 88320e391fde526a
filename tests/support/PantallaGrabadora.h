#pragma once

#include "db/Pantalla.h"

#include <QList>
#include <QString>

namespace kelvora {

// A screen that records every call and answers from a queue, for tests.
class PantallaGrabadora : public Pantalla {
public:
    struct Mensaje {
        QString texto;
        QString titulo;
        Icono icono;
        Botones botones;
    };
    struct PreguntaError {
        qint32 numero;
        QString descripcion;
    };

    Respuesta mensaje(const QString &texto, const QString &titulo, Icono icono,
                      Botones botones) override;
    bool preguntaError(qint32 numero, const QString &descripcion, const QString &texto) override;
    Puntero puntero() const override { return puntero_; }
    void fijaPuntero(Puntero puntero) override;

    QList<Mensaje> mensajes;
    QList<PreguntaError> preguntas;
    QList<Puntero> punteros;
    bool respuestaError = false; // the answer to ManejaError's question

private:
    Puntero puntero_ = Puntero::Normal;
};

} // namespace kelvora
