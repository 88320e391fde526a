#include "app/PantallaQt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace kelvora {

namespace {

QMessageBox::Icon IconoQt(Icono icono)
{
    switch (icono) {
    case Icono::Informacion:
        return QMessageBox::Information;
    case Icono::Exclamacion:
        return QMessageBox::Warning;
    case Icono::Critico:
        return QMessageBox::Critical;
    case Icono::Pregunta:
        return QMessageBox::Question;
    case Icono::Ninguno:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

Respuesta PantallaQt::mensaje(const QString &texto, const QString &titulo, Icono icono,
                              Botones botones)
{
    QMessageBox caja(IconoQt(icono), titulo, texto,
                     botones == Botones::SiNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                     padre_);
    if (botones == Botones::SiNo) {
        caja.button(QMessageBox::Yes)->setText(QStringLiteral("&Sí"));
        caja.button(QMessageBox::No)->setText(QStringLiteral("&No"));
    } else {
        caja.button(QMessageBox::Ok)->setText(QStringLiteral("Aceptar"));
    }
    switch (caja.exec()) {
    case QMessageBox::Yes:
        return Respuesta::Si;
    case QMessageBox::No:
        return Respuesta::No;
    default:
        return Respuesta::Aceptar;
    }
}

bool PantallaQt::preguntaError(qint32, const QString &, const QString &texto)
{
    return mensaje(texto, kTituloAplicacion, Icono::Critico, Botones::SiNo) == Respuesta::Si;
}

void PantallaQt::fijaPuntero(Puntero puntero)
{
    if (puntero == puntero_)
        return;
    if (puntero == Puntero::Ocupado)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    puntero_ = puntero;
}

} // namespace kelvora
