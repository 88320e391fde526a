/*
 * Text helpers for loaded fields: a lenient leading-number reader, zero-padded whole numbers, name
 * capitalisation and phone cleanup. Each stands alone and keeps no state.
 */
#include "loaders/maquinaria/Formatos.h"

#include <cmath>

namespace kelvora {

double Val(const QString &texto)
{
    // Blanks are removed first, so a sign, digits and exponent split by them still join up.
    QString s;
    for (QChar c : texto)
        if (c != u' ' && c != u'\t' && c != u'\n')
            s += c;
    qsizetype i = 0;
    const auto digitos = [&] {
        const qsizetype inicio = i;
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128)
            ++i;
        return i - inicio;
    };
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    qsizetype cifras = digitos();
    if (i < s.size() && s[i] == u'.') {
        ++i;
        cifras += digitos();
    }
    if (cifras == 0)
        return 0;
    qsizetype fin = i;
    // A d or D exponent reads as e, and an exponent with no digits after it is dropped: "2e" gives
    // 2, "1.5d3" gives 1500.
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        if (digitos() > 0)
            fin = i;
    }
    QString numero = s.left(fin);
    numero.replace(u'd', u'e').replace(u'D', u'e');
    const double valor = numero.toDouble();
    return std::isfinite(valor) ? valor : 0;
}

QString FormatoNumero(const QString &texto, const QString &patron)
{
    bool esNumero = false;
    const double valor = texto.trimmed().toDouble(&esNumero);
    if (!esNumero || !std::isfinite(valor) || std::abs(valor) >= 1e18)
        return texto;
    const qint64 entero = std::llround(valor); // halves away from zero
    // Only the pattern's length counts, and longer numbers are not cut: "7.5" with "000" gives
    // "008", "-3" with "00" gives "-03".
    const QString cifras = QString::number(std::abs(entero)).rightJustified(patron.size(), u'0');
    return entero < 0 ? u'-' + cifras : cifras;
}

QString FormateaNombre(const QString &texto)
{
    QString resultado = texto.toLower();
    const auto separa = [](QChar c) { return c == u' ' || c == u'(' || c == u')'; };
    qsizetype inicio = 0;
    // Running up to the size inclusive covers the last word, and an empty word between separators
    // changes nothing: "san jose (mar)" gives "San Jose (mar)".
    while (inicio <= resultado.size()) {
        qsizetype fin = inicio;
        while (fin < resultado.size() && !separa(resultado[fin]))
            ++fin;
        const qsizetype largo = fin - inicio;
        if (largo > 3 || (largo == 3 && resultado.mid(inicio, 3) == u"san"))
            resultado[inicio] = resultado[inicio].toUpper();
        inicio = fin + 1;
    }
    return resultado;
}

QString LimpiaTelefono(const QString &texto)
{
    QString telefono = texto;
    for (const char16_t *quita : {u" ", u"-", u".", u"(", u")"})
        telefono.remove(QString::fromUtf16(quita));
    // The search is case-sensitive and runs after the removals: "(55) 1234-5678 EXT 9" gives
    // "5512345678".
    const qsizetype ext = telefono.indexOf(u"EXT");
    return ext < 0 ? telefono : telefono.left(ext);
}

} // namespace kelvora
