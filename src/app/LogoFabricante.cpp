#include "app/LogoFabricante.h"

#include <QLinearGradient>
#include <QPainter>

namespace kelvora {

LogoFabricante::LogoFabricante(QWidget *padre) : QWidget(padre)
{
    setMinimumHeight(30);
}

void LogoFabricante::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fondo(rect().topLeft(), rect().bottomLeft());
    fondo.setColorAt(0, QColor(0x27, 0x3c, 0x5a));
    fondo.setColorAt(1, QColor(0x12, 0x1c, 0x2b));
    p.fillRect(rect(), fondo);
    QFont letra = font();
    letra.setBold(true);
    letra.setPointSizeF(letra.pointSizeF() * 1.4);
    letra.setLetterSpacing(QFont::PercentageSpacing, 115);
    p.setFont(letra);
    QLinearGradient brillo(rect().topLeft(), rect().topRight());
    brillo.setColorAt(0, QColor(0xc9, 0xd6, 0xe8));
    brillo.setColorAt(0.5, Qt::white);
    brillo.setColorAt(1, QColor(0xc9, 0xd6, 0xe8));
    p.setPen(QPen(QBrush(brillo), 1));
    p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Quorvale"));
}

} // namespace kelvora
