#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace kelvora {

// The values that a numeric column admits beyond its kind, as SQL Server and
// PostgreSQL bound them: whole numbers between the limits of an integer type
// (tinyint 0 to 255, smallint, int, bigint, bit 0 and 1), or, for
// numeric(p, s) and decimal(p, s), numbers whose magnitude rounded to s
// decimals stays below 10^(p - s).
struct RangoNumerico {
    bool entero = false;
    qint64 minimo = 0; // entero: the limits
    qint64 maximo = 0;
    int digitos = 0; // otherwise: digits before the decimal point, p - s
    int escala = 0;

    bool admite(double valor) const;
};

// Nothing for a type that bounds nothing of its own: floating types, numeric
// without a precision, texts, dates. `tipo` as declared, in any letter case.
std::optional<RangoNumerico> RangoDeTipo(const QString &tipo, int precision, int escala);

// Whether the type holds whole numbers only (the integer types and bit).
bool EsTipoEntero(const QString &tipo);

// A number written bare in a statement and assigned to an integer column,
// as SQL Server converts the literal: cut toward zero (120.7 gives 120,
// -0.5 gives 0). A whole number, or one beyond the 64-bit range, stays as
// it is, for the column to take or refuse.
QVariant TruncadoAEntero(const QVariant &numero);

} // namespace kelvora
