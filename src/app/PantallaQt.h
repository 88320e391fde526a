#pragma once

#include "comun/Pantalla.h"

namespace kelvora {

class VentanaPrincipal;

// The screen of the desktop program: message boxes, the mouse pointer and
// the progress panel of the main window, repainted at once while a run
// keeps the user-interface thread busy.
class PantallaQt : public Pantalla {
public:
    void conecta(VentanaPrincipal *ventana) { ventana_ = ventana; }

    Respuesta mensaje(const QString &texto, const QString &titulo, Icono icono,
                      Botones botones) override;
    bool preguntaError(qint32 numero, const QString &descripcion, const QString &texto) override;
    Puntero puntero() const override { return puntero_; }
    void fijaPuntero(Puntero puntero) override;
    void refrescaBotones() override;

protected:
    void muestra(Control control) override;
    void muestraEspera() override;

private:
    VentanaPrincipal *ventana_ = nullptr;
    Puntero puntero_ = Puntero::Normal;
};

} // namespace kelvora
