#include "db/RangoNumerico.h"

#include <cmath>
#include <limits>

namespace kelvora {

namespace {

struct Limites {
    const char16_t *tipo;
    qint64 minimo;
    qint64 maximo;
};

constexpr Limites kEnteros[] = {
    {u"tinyint", 0, 255},
    {u"smallint", -32768, 32767},
    {u"short", -32768, 32767},
    {u"int", -2147483648LL, 2147483647LL},
    {u"integer", -2147483648LL, 2147483647LL},
    {u"bigint", std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()},
    {u"bit", 0, 1},
};

} // namespace

bool RangoNumerico::admite(double valor) const
{
    if (entero)
        return valor >= double(minimo) && valor <= double(maximo);
    const double factor = std::pow(10.0, escala);
    return std::abs(std::round(valor * factor) / factor) < std::pow(10.0, digitos);
}

std::optional<RangoNumerico> RangoDeTipo(const QString &tipo, int precision, int escala)
{
    for (const Limites &l : kEnteros)
        if (tipo.compare(QStringView(l.tipo), Qt::CaseInsensitive) == 0)
            return RangoNumerico{.entero = true, .minimo = l.minimo, .maximo = l.maximo};
    const bool decimal = tipo.compare(u"numeric", Qt::CaseInsensitive) == 0
                         || tipo.compare(u"decimal", Qt::CaseInsensitive) == 0;
    if (!decimal || precision <= 0 || escala < 0 || escala > precision)
        return std::nullopt;
    return RangoNumerico{.digitos = precision - escala, .escala = escala};
}

bool EsTipoEntero(const QString &tipo)
{
    const auto rango = RangoDeTipo(tipo, 0, 0);
    return rango && rango->entero;
}

QVariant TruncadoAEntero(const QVariant &numero)
{
    if (numero.typeId() != QMetaType::Double)
        return numero;
    const double cortado = std::trunc(numero.toDouble());
    // 2^63 is the first double beyond the 64-bit range.
    if (!(std::abs(cortado) < 9223372036854775808.0))
        return numero;
    return QVariant(qint64(cortado));
}

} // namespace kelvora
