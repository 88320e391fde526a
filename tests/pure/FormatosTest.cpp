/*
 * Table-driven tests of the text helpers the loaders use to read numbers, pad codes, case names,
 * strip phone numbers and cut strings. Each case pairs one input with the exact result expected,
 * so the tables serve as the specification of edge cases such as empty text, signs, exponents,
 * separators inside numbers and characters outside the basic plane.
 */
#include "comun/Caracteres.h"
#include "loaders/maquinaria/Formatos.h"

#include <gtest/gtest.h>

using namespace kelvora;

namespace {

TEST(Formatos, Val)
{
    // Val reads a leading number. It skips spaces, even between digits, so "1 2 3" gives 123. It
    // stops at the first character that cannot continue the number, so "1,5" gives 1 and "2e"
    // gives 2. Text with no number, a lone sign, or an overflowing exponent such as 1e999 gives 0.
    const std::pair<const char16_t *, double> casos[] = {
        {u"120", 120}, {u"  45abc", 45}, {u"abc", 0}, {u"", 0}, {u"-3", -3}, {u"+7.5", 7.5},
        {u"1 2 3", 123}, {u".5", 0.5}, {u"1.5e2x", 150}, {u"2e", 2}, {u"1,5", 1}, {u"-", 0}, {u"1e999", 0},
    };
    for (const auto &[texto, esperado] : casos)
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf16(texto)), esperado) << QString::fromUtf16(texto).toStdString();
}

TEST(Formatos, PatronesDeCeros)
{
    // FormatoNumero pads with leading zeros to the pattern's width and rounds fractions, so 2.5
    // becomes 03. It puts the sign ahead of the zeros (-5 becomes -005), leaves values already as
    // wide as the pattern alone, and returns non-numeric or empty text unchanged.
    const std::tuple<const char16_t *, const char16_t *, const char16_t *> casos[] = {
        {u"5", u"00", u"05"},          {u"123", u"00", u"123"},
        {u"1", u"000", u"001"},        {u"5001", u"000000000000", u"000000005001"},
        {u"abc", u"00", u"abc"},       {u"", u"00", u""},
        {u"2.5", u"00", u"03"},        {u"-5", u"000", u"-005"},
        {u"050010000101", u"000000000000", u"050010000101"},
    };
    for (const auto &[texto, patron, esperado] : casos)
        EXPECT_EQ(FormatoNumero(QString::fromUtf16(texto), QString::fromUtf16(patron)), QString::fromUtf16(esperado));
}

TEST(Formatos, NombrePropio)
{
    // The cases cover connectors kept in lower case, a word after an opening parenthesis, a
    // non-ASCII capital letter and a double space that must survive.
    const std::pair<const char16_t *, const char16_t *> casos[] = {
        {u"SAN JOSE DE LA MONTAÑA (NORTE)", u"San Jose de la Montaña (Norte)"},
        {u"hospital del sur y san roque", u"Hospital del sur y San Roque"},
        {u"(ANTIOQUIA)", u"(Antioquia)"},
        {u"a  b", u"a  b"},
        {u"", u""},
    };
    for (const auto &[texto, esperado] : casos)
        EXPECT_EQ(FormateaNombre(QString::fromUtf16(texto)), QString::fromUtf16(esperado));
}

TEST(Formatos, Telefono)
{
    // Only digits are kept, and an extension after EXT is dropped, so text that holds only an
    // extension gives an empty result.
    EXPECT_EQ(LimpiaTelefono(u"(604) 444-55.66 EXT 12"_qs), u"6044445566");
    EXPECT_EQ(LimpiaTelefono(u"EXT 5"_qs), u"");
    EXPECT_EQ(LimpiaTelefono(u"3001234567"_qs), u"3001234567");
}

} // namespace

namespace {

// A cut to n characters keeps at most n UTF-16 units and never half of a
// character outside the basic plane.
TEST(PrimerosCaracteres, NuncaPartenUnParSustituto)
{
    // U+1F600 takes two UTF-16 units, so any cut that falls between them drops the whole
    // character.
    const QString cara = QString::fromUtf16(u"\U0001F600");
    const std::tuple<QString, qsizetype, QString> casos[] = {
        {u"abc"_qs, 5, u"abc"_qs},
        {u"abcdef"_qs, 3, u"abc"_qs},
        {u"ab"_qs + cara, 3, u"ab"_qs},           // the cut falls inside the pair
        {u"ab"_qs + cara, 4, u"ab"_qs + cara},    // the pair fits
        {u"a"_qs + cara + u"b"_qs, 3, u"a"_qs + cara},
        {cara + cara, 1, QString()},
        {cara + cara, 3, cara},
        {u"ñandú"_qs, 0, QString()},
        {u"ñandú"_qs, -1, QString()},
    };
    // Zero and negative lengths give an empty string.
    for (const auto &[texto, n, esperado] : casos)
        EXPECT_EQ(PrimerosCaracteres(texto, n), esperado) << texto.toStdString() << " " << n;
}

} // namespace
