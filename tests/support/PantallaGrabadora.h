#pragma once

#include "db/Error.h"
#include "comun/Pantalla.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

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
        QString resumen;
    };

    Respuesta mensaje(const QString &texto, const QString &titulo, Icono icono,
                      Botones botones) override;
    bool preguntaError(qint32 numero, const QString &descripcion, const QString &resumen) override;
    bool respuestaFija() const override { return respuestasError.isEmpty(); }
    Puntero puntero() const override { return puntero_; }
    void fijaPuntero(Puntero puntero) override;
    void refrescaBotones() override { ++refrescos; }
    // Counts the pauses after refused logins instead of waiting.
    void esperaTrasFallo() override { ++esperasTrasFallo; }

    QList<Mensaje> mensajes;
    QList<PreguntaError> preguntas;
    QList<Puntero> punteros;
    // Each change of the progress display, as "barra 10/100", "proceso texto",
    // "registros 7" or "espera texto".
    QStringList progreso;
    int refrescos = 0;
    int esperasTrasFallo = 0;
    bool respuestaError = false; // the answer to ManejaError's question
    // Answers given first, one per question, as a person at the desktop
    // would; while any is left the answer counts as not fixed.
    QList<bool> respuestasError;
    // When set, showing a status text fails with this error, as a routine's
    // step would fail.
    std::optional<Error> errorAlMostrarProceso;

protected:
    void muestra(Control control) override;
    void muestraEspera() override { progreso << QStringLiteral("espera ") + espera(); }

private:
    Puntero puntero_ = Puntero::Normal;
};

} // namespace kelvora
