#pragma once

#include <QList>
#include <QObject>

class QWidget;

namespace kelvora {

// While it lives, clicks and keys aimed at one window are dropped (not kept
// for later), so that a run can keep repainting the window without the user
// acting on it. The controls given as `libres` (Cancelar) still take theirs,
// and close requests still reach the window, which decides what they do.
// Other windows, such as message boxes, still take their input.
class BloqueoDeEntrada : public QObject {
public:
    explicit BloqueoDeEntrada(QWidget *ventana, QList<QWidget *> libres = {});
    ~BloqueoDeEntrada() override;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QWidget *ventana_;
    QList<QWidget *> libres_;
};

} // namespace kelvora
