/*
 * Builds the one-line progress text of a terminal: the status trimmed to a fixed width, a bar of
 * twenty cells, the count, then either the wait for the server or the rate and the time left.
 */
#include "comun/LineaDeProgreso.h"

#include "comun/Caracteres.h"

#include <QStringList>
#include <cmath>

namespace kelvora {

namespace {

constexpr int kAnchoTexto = 40;
constexpr int kAnchoBarra = 20;
// Below this the rate says more about the start than about the work.
constexpr double kSegundosParaMedir = 0.5;

QString Duracion(double segundos)
{
    // Rounded up, so 0.2 s shows "0:01"; 3725 s gives "1:02:05" and 65 s gives "1:05".
    const qint64 s = qint64(std::ceil(segundos));
    return s >= 3600 ? QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'))
                     : QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString TextoDeEspera(qint64 milisegundos)
{
    // Up to ten seconds included nothing is shown.
    if (milisegundos <= kEsperaVisibleMs)
        return {};
    return QStringLiteral("esperando al servidor (%1)").arg(Duracion(double(milisegundos / 1000)));
}

QString LineaDeProgreso(const QString &proceso, float valor, float maximo, double segundos, const QString &espera)
{
    // The status texts end in " . . .", which says nothing on one line.
    QString texto = proceso;
    while (texto.endsWith(u'.') || texto.endsWith(u' '))
        texto.chop(1);
    if (texto.size() > kAnchoTexto)
        texto = PrimerosCaracteres(texto, kAnchoTexto - 1) + u'…';
    const bool conMaximo = maximo > 0;
    // 30 of 120 fills int(20·30/120) = 5 cells; without a maximum the bar stays empty and the
    // count stands alone.
    const int lleno = conMaximo ? qBound(0, int(kAnchoBarra * valor / maximo), kAnchoBarra) : 0;
    QStringList partes{texto.leftJustified(kAnchoTexto),
                       u'[' + QString(lleno, u'#') + QString(kAnchoBarra - lleno, u' ') + u']',
                       conMaximo ? QStringLiteral("%1/%2").arg(qint64(valor)).arg(qint64(maximo))
                                 : QString::number(qint64(valor))};
    if (!espera.isEmpty()) {
        partes << espera;
    } else if (segundos >= kSegundosParaMedir && valor > 0) {
        // 30 done in 10 s gives "3.0/s", and with 120 as maximum, 90 left at 3 a second gives
        // "faltan 0:30".
        const double ritmo = valor / segundos;
        partes << QStringLiteral("%1/s").arg(ritmo, 0, 'f', ritmo < 10 ? 1 : 0);
        if (conMaximo && valor < maximo)
            partes << QStringLiteral("faltan %1").arg(Duracion((maximo - valor) / ritmo));
    }
    return partes.join(QStringLiteral("  "));
}

} // namespace kelvora
