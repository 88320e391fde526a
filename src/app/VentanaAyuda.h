#pragma once

#include <QDialog>

class QLabel;

namespace kelvora {

// "Ayuda": what the program does, its buttons, where it keeps reports and
// settings, its version, and where to read more.
class VentanaAyuda : public QDialog {
public:
    explicit VentanaAyuda(QWidget *padre = nullptr);

    QLabel *lblTexto() const { return texto_; }

private:
    QLabel *texto_;
};

} // namespace kelvora
