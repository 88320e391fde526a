#include "app/BloqueoDeEntrada.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace kelvora {

BloqueoDeEntrada::BloqueoDeEntrada(QWidget *ventana, QList<QWidget *> libres)
    : ventana_(ventana), libres_(std::move(libres))
{
    qApp->installEventFilter(this);
}

BloqueoDeEntrada::~BloqueoDeEntrada()
{
    qApp->removeEventFilter(this);
}

bool BloqueoDeEntrada::eventFilter(QObject *objeto, QEvent *evento)
{
    switch (evento->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto *widget = qobject_cast<QWidget *>(objeto);
        return widget && widget->window() == ventana_ && !libres_.contains(widget);
    }
    default:
        return false;
    }
}

} // namespace kelvora
