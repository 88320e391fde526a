/*
 * Decides whether a text is a bare numeric literal and gives its value. It trims blanks, checks
 * the shape character by character, then converts, preferring a 64-bit integer and falling back to
 * a double.
 */
#include "loaders/maquinaria/NumeroLiteral.h"

#include <cmath>

namespace kelvora {

namespace {

bool EsDigito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool EsBlanco(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool EsSigno(QChar c)
{
    return c == u'+' || c == u'-';
}

// Moves past the digits at `i`; returns how many there were.
qsizetype SaltaDigitos(QStringView texto, qsizetype &i)
{
    const qsizetype inicio = i;
    while (i < texto.size() && EsDigito(texto[i]))
        ++i;
    return i - inicio;
}

} // namespace

std::optional<QVariant> NumeroLiteral(const QString &texto)
{
    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    // CR counts as a blank here too, so "\r\n42 " reads as 42.
    while (inicio < fin && EsBlanco(texto[inicio]))
        ++inicio;
    while (fin > inicio && EsBlanco(texto[fin - 1]))
        --fin;
    const QStringView literal = QStringView(texto).sliced(inicio, fin - inicio);

    // sign, digits, decimal point and decimals, exponent: nothing else.
    qsizetype i = 0;
    if (i < literal.size() && EsSigno(literal[i]))
        ++i;
    qsizetype digitos = SaltaDigitos(literal, i);
    bool entero = true;
    if (i < literal.size() && literal[i] == u'.') {
        entero = false;
        ++i;
        digitos += SaltaDigitos(literal, i);
    }
    // A lone sign or point has no digits and is refused.
    if (digitos == 0)
        return std::nullopt;
    if (i < literal.size() && (literal[i] == u'e' || literal[i] == u'E')) {
        entero = false;
        ++i;
        if (i < literal.size() && EsSigno(literal[i]))
            ++i;
        // An exponent needs digits: "1e" and "1e+" give nothing.
        if (SaltaDigitos(literal, i) == 0)
            return std::nullopt;
    }
    // Any trailing character, as in "1,5" or "12abc", refuses the whole text.
    if (i != literal.size())
        return std::nullopt;

    bool convertido = false;
    if (entero) {
        // A whole number past 64 bits fails here and falls through to the double:
        // "99999999999999999999" gives 1e20.
        const qint64 numero = literal.toLongLong(&convertido);
        if (convertido)
            return QVariant(numero);
    }
    // Qt refuses a value that overflows or vanishes in the double range.
    const double numero = literal.toDouble(&convertido);
    if (!convertido || !std::isfinite(numero))
        return std::nullopt;
    return QVariant(numero);
}

} // namespace kelvora
