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

} // namespace kelvora
