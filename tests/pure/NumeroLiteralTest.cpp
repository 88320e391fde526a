/*
 * Checks NumeroLiteral against a table of texts, each expected to be refused, read as a 64-bit
 * integer, or read as a double. The alternative held by the expected variant picks which check
 * applies. A result must also carry the matching QVariant type, so 42 returned as a double fails.
 */
#include "loaders/maquinaria/NumeroLiteral.h"

#include <gtest/gtest.h>
#include <limits>
#include <variant>

using namespace kelvora;

namespace {

using Esperado = std::variant<std::monostate, qint64, double>; // monostate: refused

struct CasoNumero {
    QString texto;
    Esperado esperado;
};

// 400 nines is far past the largest double, about 1.8e308 with 309 digits, so it must be refused
// and not read as infinity.
const QString kMuyLargo = QString(400, u'9');

// The boundary between the two readings: 9223372036854775807 fits in qint64, while one more,
// 9223372036854775808, must come back as a double.
const CasoNumero kCasos[] = {
    // Whole numbers that fit in 64 bits.
    {"0", qint64(0)},
    {"42", qint64(42)},
    {"-7", qint64(-7)},
    {"+7", qint64(7)},
    {"007", qint64(7)},
    {"9223372036854775807", std::numeric_limits<qint64>::max()},
    {"-9223372036854775808", std::numeric_limits<qint64>::min()},
    {" 15 ", qint64(15)},
    {"\t15\r\n", qint64(15)},
    // Other literals: doubles.
    {"9223372036854775808", 9223372036854775808.0},
    {"1.5", 1.5},
    {".5", 0.5},
    {"5.", 5.0},
    {"-.5", -0.5},
    {"+0.25", 0.25},
    {"1e3", 1000.0},
    {"1E+3", 1000.0},
    {"2.5e-3", 0.0025},
    {".5e1", 5.0},
    {"5.e1", 50.0},
    {"1.7976931348623157e308", std::numeric_limits<double>::max()},
    {"4.9e-324", std::numeric_limits<double>::denorm_min()},
    // Refused: not a numeric literal, or beyond the double range.
    {"", {}},
    {"  ", {}},
    {"+", {}},
    {"-", {}},
    {".", {}},
    {"-.", {}},
    {"e5", {}},
    {".e5", {}},
    {"5e", {}},
    {"5e+", {}},
    {"1e5.5", {}},
    {"1.2.3", {}},
    {"1e400", {}},
    {"-1e400", {}},
    {"1e-400", {}},
    {kMuyLargo, {}},
    {"nan", {}},
    {"NaN", {}},
    {"inf", {}},
    {"-inf", {}},
    {"infinity", {}},
    {"0x10", {}},
    {"1,5", {}},
    {"1 000", {}},
    {"1_000", {}},
    {"5-", {}},
    {"--5", {}},
    {"+-5", {}},
    {"- 5", {}},
    {"5d", {}},
    {"1.5f", {}},
    {"$5", {}},
    {"5)", {}},
    {"5; DROP TABLE Cups", {}},
    {QString::fromUtf16(u"\u0665"), {}}, // Arabic-Indic five
    {QString::fromUtf16(u"\uFF15"), {}}, // full-width five
    {QString::fromUtf16(u"5\u00A0"), {}}, // no-break space is not white space in SQL
};

TEST(NumeroLiteral, LiteralesNumericosDeSqlServer)
{
    for (const CasoNumero &caso : kCasos) {
        // Failure messages show at most 40 characters, which keeps the 400-character case
        // readable.
        const std::string texto = caso.texto.left(40).toStdString();
        const std::optional<QVariant> leido = NumeroLiteral(caso.texto);
        if (std::holds_alternative<std::monostate>(caso.esperado)) {
            // gtest streams this message only when the check fails, so leido is known to hold a
            // value when it is dereferenced.
            EXPECT_FALSE(leido) << texto << " → " << leido->toString().toStdString();
        } else if (const auto *entero = std::get_if<qint64>(&caso.esperado)) {
            ASSERT_TRUE(leido) << texto;
            EXPECT_EQ(leido->typeId(), QMetaType::LongLong) << texto;
            EXPECT_EQ(leido->toLongLong(), *entero) << texto;
        } else {
            ASSERT_TRUE(leido) << texto;
            EXPECT_EQ(leido->typeId(), QMetaType::Double) << texto;
            // Compared exactly, so each expected double must be the value the text rounds to. For
            // example, "4.9e-324" must give denorm_min.
            EXPECT_EQ(leido->toDouble(), std::get<double>(caso.esperado)) << texto;
        }
    }
}

} // namespace
