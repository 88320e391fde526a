#pragma once

#include "comun/Pantalla.h"

#include <QElapsedTimer>
#include <QTextStream>

namespace kelvora {

// The screen of the headless front end: each message box is one line on
// standard error (title: text); ManejaError is answered by --on-error; the
// progress is a live line on a terminal (bar, count, rate, time left, or how
// long the server keeps a statement waiting), a line per task otherwise,
// plus a line when a statement starts to wait for the server.
class PantallaTerminal : public Pantalla {
public:
    explicit PantallaTerminal(bool terminaEnError);

    Respuesta mensaje(const QString &texto, const QString &titulo, Icono icono,
                      Botones botones) override;
    bool preguntaError(qint32 numero, const QString &descripcion, const QString &resumen) override;
    bool respuestaFija() const override { return true; }
    Puntero puntero() const override { return puntero_; }
    void fijaPuntero(Puntero puntero) override { puntero_ = puntero; }
    void refrescaBotones() override {}

protected:
    void muestra(Control control) override;
    void muestraEspera() override;

private:
    void terminaLineaViva();
    void dibujaLinea();

    QTextStream errores_;
    bool terminaEnError_;
    bool esTerminal_;
    bool lineaViva_ = false;
    QElapsedTimer desde_;    // since the count began
    QElapsedTimer dibujada_; // since the line was last drawn
    qsizetype anchoDibujado_ = 0;
    float valorDibujado_ = 0;
    bool esperaAnotada_ = false; // off a terminal: the wait has its line
    Puntero puntero_ = Puntero::Normal;
};

} // namespace kelvora
