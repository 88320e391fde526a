#include "comun/Caracteres.h"

#include <algorithm>

namespace kelvora {

QString PrimerosCaracteres(const QString &texto, qsizetype n)
{
    if (texto.size() <= n)
        return texto;
    qsizetype corte = std::max<qsizetype>(n, 0);
    if (corte > 0 && texto[corte - 1].isHighSurrogate() && texto[corte].isLowSurrogate())
        --corte;
    return texto.left(corte);
}

QString SinBlancos(const QString &texto)
{
    qsizetype inicio = 0, fin = texto.size();
    while (inicio < fin && texto[inicio] == u' ')
        ++inicio;
    while (fin > inicio && texto[fin - 1] == u' ')
        --fin;
    return texto.mid(inicio, fin - inicio);
}

} // namespace kelvora
