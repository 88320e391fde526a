#pragma once

#include "comun/Pantalla.h"

#include <QElapsedTimer>
#include <QTextStream>

namespace kelvora {

// The screen of the headless front end: each message box is one line on
// standard error (title: text); ManejaError is answered by --on-error; the
// progress is a live line on a terminal (bar, count, rate, time left, or how
// long the server keeps a statement waiting), a line per task otherwise,
// plus a line when a statement starts to wait for the server. Of the error
// questions of one task the first kLineasDeError are shown; the rest, with
// the "Error: " box that repeats one of them, are counted and told in one
// line with the last of them when the task ends, another message comes or
// the run ends.
class PantallaTerminal : public Pantalla {
public:
    static constexpr int kLineasDeError = 100;

    explicit PantallaTerminal(bool terminaEnError);
    // The end of the run: the error lines not shown yet are told.
    void terminaEjecucion() { cuentaCalladas(); }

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
    void cuentaCalladas();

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
    int preguntasDeLaTarea_ = 0;
    qint64 calladas_ = 0;       // error lines not shown since the last one shown
    QString ultimaCallada_;
    QString descripcionCallada_; // of the last question not shown
};

} // namespace kelvora
