#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace kelvora {

// A value that a statement takes bare (a number), read as SQL Server's parser
// reads a numeric literal: an optional sign, digits with an optional decimal
// point (".5" and "5." are literals too) and an optional exponent (e or E, an
// optional sign, digits). ASCII digits only. Blanks (space, tab, CR, LF)
// around it are allowed: in the statement they are only white space.
//
// A whole number that fits in 64 bits gives a qint64; any other literal a
// double, which must be a finite, non-vanishing value of the double range
// (1e400 and 1e-400 are refused). A whole number too long for 64 bits, which
// SQL Server reads as a decimal, becomes the nearest double.
//
// Anything else (nan, inf, hexadecimal, a decimal comma, an empty text) gives
// nothing: written bare it would have broken the statement, which the caller
// then fails as rejected (0x80040E14).
std::optional<QVariant> NumeroLiteral(const QString &texto);

} // namespace kelvora
