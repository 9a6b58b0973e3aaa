// one strict parser per width; junk and overflow raise the conversion error.
#include "common/StrictConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Returns the EConvertError message so the tests can compare the exact text, or a marker when
// nothing is thrown; any other exception type passes through.
template <typename F>
QString conversionError(F &&f)
{
    try {
        f();
    } catch (const EConvertError &e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

// Leading blanks are skipped, and $, 0x, 0X and a bare x all mark hexadecimal, with a sign allowed
// before $.
TEST(StrictConvert, Int32Accepts)
{
    struct {
        const char *text;
        qint32 value;
    } cases[] = {
        {"0", 0}, {"-0", 0}, {"+0", 0}, {"007", 7}, {"-007", -7}, {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<qint32>::min()}, {"  12", 12}, {"$10", 16}, {"0x10", 16},
        {"0X1f", 31}, {"x10", 16}, {"-$10", -16}, {"$7FFFFFFF", 2147483647},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToInt32Strict(QString::fromLatin1(c.text)), c.value);
    }
}

// Overflow by one at either end fails; "$FFFFFFFF" fails instead of wrapping to -1; a trailing
// blank or a tab fails though leading spaces pass; a non-ASCII digit fails.
TEST(StrictConvert, Int32Rejects)
{
    const char *cases[] = {
        "2147483648", "-2147483649", "4294967295", "99999999999999999999999", "12a4", "", " ", "-", "+", "1 2",
        "12 ", "1.0", "1,0", "1e3", "$", "0x", "$G", "--1", "+-1", "$FFFFFFFF", "\t1", "١",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(conversionError([&] { StrToInt32Strict(QString::fromUtf8(text)); }),
                  QStringLiteral("'%1' не является допустимым целым значением").arg(QString::fromUtf8(text)));
        // A failed Try call must leave its output untouched, so the 99 survives.
        qint32 v = 99;
        EXPECT_FALSE(TryStrToInt32Strict(QString::fromUtf8(text), &v));
        EXPECT_EQ(v, 99);
    }
}

// The unsigned parser spans 0 to 4294967295 in decimal or hex; "-0" is zero, but "-1" throws
// rather than wrapping.
TEST(StrictConvert, UInt32TakesTheWholeMask)
{
    EXPECT_EQ(StrToUInt32Strict(QStringLiteral("4294967295")), 4294967295u);
    EXPECT_EQ(StrToUInt32Strict(QStringLiteral("2147483649")), 2147483649u);
    EXPECT_EQ(StrToUInt32Strict(QStringLiteral("-0")), 0u);
    EXPECT_EQ(StrToUInt32Strict(QStringLiteral("$FFFFFFFF")), 4294967295u);
    EXPECT_THROW(StrToUInt32Strict(QStringLiteral("4294967296")), EConvertError);
    EXPECT_THROW(StrToUInt32Strict(QStringLiteral("-1")), EConvertError);
}

// Both 64-bit limits parse and one past either fails; 18446744073709551616 is 2^64, which would
// wrap to 0 in a 64-bit unsigned accumulator.
TEST(StrictConvert, Int64)
{
    EXPECT_EQ(StrToInt64Strict(QStringLiteral("9223372036854775807")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(StrToInt64Strict(QStringLiteral("-9223372036854775808")), std::numeric_limits<qint64>::min());
    EXPECT_EQ(StrToInt64Strict(QStringLiteral("2147483648")), 2147483648LL);
    EXPECT_THROW(StrToInt64Strict(QStringLiteral("9223372036854775808")), EConvertError);
    EXPECT_THROW(StrToInt64Strict(QStringLiteral("-9223372036854775809")), EConvertError);
    EXPECT_THROW(StrToInt64Strict(QStringLiteral("18446744073709551616")), EConvertError);
    qint64 v = 0;
    EXPECT_TRUE(TryStrToInt64Strict(QStringLiteral("-5"), &v));
    EXPECT_EQ(v, -5);
}

// Ports run from 1 to 65535 inclusive; the range helper takes its bounds as arguments, rejecting
// 65536 and storing 80.
TEST(StrictConvert, Ports)
{
    EXPECT_EQ(StrToPortStrict(QStringLiteral("1")), 1);
    EXPECT_EQ(StrToPortStrict(QStringLiteral("65535")), 65535);
    EXPECT_EQ(StrToPortStrict(QStringLiteral("4000")), 4000);
    EXPECT_THROW(StrToPortStrict(QStringLiteral("70000")), EConvertError);
    EXPECT_THROW(StrToPortStrict(QStringLiteral("0")), EConvertError);
    EXPECT_THROW(StrToPortStrict(QStringLiteral("-1")), EConvertError);
    qint64 v = 0;
    EXPECT_FALSE(TryStrToIntRangeStrict(QStringLiteral("65536"), 1, 65535, &v));
    EXPECT_TRUE(TryStrToIntRangeStrict(QStringLiteral("80"), 1, 65535, &v));
    EXPECT_EQ(v, 80);
}

// Either '.' or ',' separates decimals, blanks may surround the number, and underflow such as
// 1e-400 or a zero mantissa with a huge exponent gives 0.
TEST(StrictConvert, FloatAccepts)
{
    struct {
        const char *text;
        double value;
    } cases[] = {
        {"1.5", 1.5}, {"1,5", 1.5}, {"-2", -2}, {" 3 ", 3}, {"1e3", 1000}, {"1E-2", 0.01}, {".5", 0.5},
        {"5.", 5}, {"+4", 4}, {"1e-400", 0}, {"0e999999999999", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(StrToFloatStrict(QString::fromLatin1(c.text)), c.value);
    }
}

// NaN and infinity spellings, overflow such as 1e400, hex forms, mixed or repeated separators, a
// bare exponent and a suffix all fail; the long last case stays past the double range even after
// its e-1.
TEST(StrictConvert, FloatRejects)
{
    const char *cases[] = {"nan", "NAN", "inf", "-inf", "infinity", "1e400", "-1e309", "0x10", "0x1p3", "", "abc",
                           "1.2.3", "1,2.3", "1,2,3", "1 2", "1e", ".", "e5", "1.5f",
                           "1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                           "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                           "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                           "0000000000000000000000000000000000000000000000000000000000000000000000000000000e-1"};
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(conversionError([&] { StrToFloatStrict(QString::fromLatin1(text)); }),
                  QStringLiteral("'%1' не является допустимым числом с плавающей точкой").arg(QString::fromLatin1(text)));
    }
}

// Unlike StrToFloatStrict, ParseDecimalC takes only '.' as separator and no surrounding blanks.
TEST(StrictConvert, ParseDecimalCIsStrict)
{
    double v = 0;
    EXPECT_TRUE(ParseDecimalC(u"1234.567", &v));
    EXPECT_DOUBLE_EQ(v, 1234.567);
    EXPECT_FALSE(ParseDecimalC(u"1234,567", &v)); // "." only
    EXPECT_FALSE(ParseDecimalC(u" 1", &v));       // no blanks
    EXPECT_FALSE(ParseDecimalC(u"nan", &v));
}

} // namespace
