#pragma once

#include "db/Pantalla.h"

class QWidget;

namespace kelvora {

// The screen of the desktop program: message boxes and the mouse pointer.
class PantallaQt : public Pantalla {
public:
    explicit PantallaQt(QWidget *padre = nullptr) : padre_(padre) {}

    Respuesta mensaje(const QString &texto, const QString &titulo, Icono icono,
                      Botones botones) override;
    bool preguntaError(qint32 numero, const QString &descripcion, const QString &texto) override;
    Puntero puntero() const override { return puntero_; }
    void fijaPuntero(Puntero puntero) override;

private:
    QWidget *padre_;
    Puntero puntero_ = Puntero::Normal;
};

} // namespace kelvora
