#pragma once

#include <QObject>

class QWidget;

namespace kelvora {

// While it lives, clicks, keys and close requests aimed at one window are
// dropped (not kept for later), so that a run can keep repainting the window
// without the user acting on it. Other windows, such as message boxes, still
// take their input.
class BloqueoDeEntrada : public QObject {
public:
    explicit BloqueoDeEntrada(QWidget *ventana);
    ~BloqueoDeEntrada() override;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QWidget *ventana_;
};

} // namespace kelvora
