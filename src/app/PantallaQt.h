#pragma once

#include "comun/Pantalla.h"

#include <QElapsedTimer>
#include <atomic>

class QMessageBox;

namespace kelvora {

class VentanaPrincipal;

// The screen of the desktop program: message boxes, the mouse pointer and
// the progress panel of the main window: each new status text at once, the
// bar and the counter about twenty times a second whatever the bar does, a
// full bar once. A run works on a thread of its own: what it shows is handed
// to the window's thread, its questions wait there for the answer.
// A loader that goes past its estimate raises the maximum with every line:
// the bar then shows that it keeps working without knowing how much is left.
class PantallaQt : public Pantalla {
public:
    void conecta(VentanaPrincipal *ventana) { ventana_ = ventana; }

    Respuesta mensaje(const QString &texto, const QString &titulo, Icono icono,
                      Botones botones) override;
    bool preguntaError(qint32 numero, const QString &descripcion, const QString &resumen) override;
    Puntero puntero() const override { return puntero_; }
    void fijaPuntero(Puntero puntero) override;
    void refrescaBotones() override;

protected:
    void muestra(Control control) override;
    void muestraEspera() override;

private:
    void sigueLaBarra();
    void pinta();
    void pausaSiPregunta();
    template <typename Paso>
    void enLaVentanaSinEsperar(Paso paso);

    VentanaPrincipal *ventana_ = nullptr;
    QElapsedTimer pintada_; // since the panel was last painted
    bool llenaPintada_ = false; // the bar was last painted full
    bool desbordada_ = false;   // the count went past the estimate
    float maximoVisto_ = 100;
    float valorVisto_ = 0;
    std::atomic<Puntero> puntero_ = Puntero::Normal; // changed on the window's thread only
};

// Makes a message box at least as wide as its title, which the window
// system would otherwise cut short.
void AnchoDelTitulo(QMessageBox &caja);

} // namespace kelvora
