#pragma once

#include <QString>

namespace kelvora {

// The leading numeric value of a text, 0 when it does not begin with a
// number. Blanks, tabs and line feeds anywhere are passed over, as the
// original run time's Val did: " 1 2x" is 12.
double Val(const QString &texto);

// A numeric text written with a pattern of zeros ("00", "000000000000"):
// rounded to a whole number and left-padded to the pattern's width. Any
// other text comes back unchanged.
QString FormatoNumero(const QString &texto, const QString &patron);

// The capitalisation of a proper name: words of four or more characters, and
// "san" in any case, start in capitals; the others stay in small letters.
// Blanks and parentheses separate words.
QString FormateaNombre(const QString &texto);

// A phone number without blanks, "-", ".", "(" and ")", cut before its first
// "EXT".
QString LimpiaTelefono(const QString &texto);

} // namespace kelvora
