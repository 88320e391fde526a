#include "app/Imagenes.h"

#include <QPainter>
#include <QPainterPath>

namespace kelvora {

namespace {

const QColor kAzul(0x1f, 0x4e, 0x8c);
const QColor kVerde(0x2e, 0x8b, 0x57);
const QColor kOcre(0xd9, 0xa4, 0x41);

QPixmap Lienzo(int lado)
{
    QPixmap pixmap(lado, lado);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap Casilla(bool marcada)
{
    QPixmap pixmap = Lienzo(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kAzul, 1.2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
    if (marcada) {
        p.setPen(QPen(kVerde, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7, 11), QPointF(12, 5)}));
    }
    return pixmap;
}

QPixmap Carpeta(bool abierta)
{
    QPixmap pixmap = Lienzo(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kOcre.darker(140), 1));
    p.setBrush(kOcre.darker(110));
    p.drawRoundedRect(QRectF(1.5, 3.5, 6, 3), 1, 1);
    p.drawRoundedRect(QRectF(1.5, 5, 13, 8.5), 1, 1);
    if (abierta) {
        p.setBrush(kOcre.lighter(125));
        p.drawPolygon(QPolygonF({QPointF(3.5, 7.5), QPointF(15, 7.5), QPointF(13, 13.5), QPointF(1.5, 13.5)}));
    }
    return pixmap;
}

} // namespace

QIcon ImagenDeEstado(int estado)
{
    switch (estado) {
    case 1:
        return QIcon(Casilla(true));
    case 2:
        return QIcon(Carpeta(false));
    case 3:
        return QIcon(Carpeta(true));
    default:
        return QIcon(Casilla(false));
    }
}

QPixmap LogoAplicacion(int lado)
{
    QPixmap pixmap = Lienzo(lado);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF caja(lado * 0.08, lado * 0.08, lado * 0.84, lado * 0.84);
    p.setPen(Qt::NoPen);
    p.setBrush(kAzul);
    p.drawEllipse(caja);
    // A cross for health over two database disks.
    p.setBrush(Qt::white);
    const qreal c = lado / 2.0, b = lado * 0.09, l = lado * 0.26;
    p.drawRect(QRectF(c - b, c - l, 2 * b, 2 * l));
    p.drawRect(QRectF(c - l, c - b, 2 * l, 2 * b));
    p.setPen(QPen(kVerde.lighter(130), lado * 0.03));
    p.setBrush(Qt::NoBrush);
    p.drawArc(caja.adjusted(lado * 0.12, lado * 0.6, -lado * 0.12, -lado * 0.02), 180 * 16, 180 * 16);
    return pixmap;
}

} // namespace kelvora
