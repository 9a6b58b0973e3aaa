// BinUtils / StringUtils: hexadecimal text, byte copies, bits, Min, ExRound.
#include "common/BinUtils.h"
#include "common/StringUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Narrows each int to char, so tests can write bytes above 0x7F, such as 0xFF, as plain literals
// without casts.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(static_cast<char>(b));
    return out;
}

// BytesToHex writes two upper-case digits per byte with one blank between them and none at the
// ends; an empty array gives an empty string. StrToHex reads 8-bit text one character per byte.
TEST(BinUtils, StrToHexFormatsUpperCaseWithSingleBlanks)
{
    EXPECT_EQ(BytesToHex(bytes({0x01, 0xA2, 0xFF})), QStringLiteral("01 A2 FF"));
    EXPECT_EQ(BytesToHex(QByteArray()), QString());
    EXPECT_EQ(BytesToHex(bytes({0x00})), QStringLiteral("00"));
    EXPECT_EQ(StrToHex(BytesToString(bytes({0x01, 0xA2, 0xFF}))), QStringLiteral("01 A2 FF"));
    EXPECT_EQ(StrToHex(bytes({0x01, 0xA2, 0xFF})), QStringLiteral("01 A2 FF")); // bytes stay bytes
    // 8-bit text is code page 1251: 'А' is C0, 'я' is FF, 'Ё' is A8.
    EXPECT_EQ(StrToHex(QStringLiteral("AА яЁ")), QStringLiteral("41 C0 20 FF A8"));
}

struct HexCase {
    const char *text;
    QByteArray expected;
};

// Every row goes through both HexToBytes and HexToStr, and the second must equal BytesToString of
// the same bytes, so the two parsers agree on each row. Tokens split on blanks and tabs and are
// read two digits at a time with a short last pair, so "123" gives 0x12 then 0x03. Parsing stops
// at the first token that is not hexadecimal.
TEST(BinUtils, HexToStrTable)
{
    const HexCase cases[] = {
        {"01 A2 FF", bytes({0x01, 0xA2, 0xFF})},
        {"01A2FF", bytes({0x01, 0xA2, 0xFF})},
        {"1 A2 F", bytes({0x01, 0xA2, 0x0F})},
        {"0G 01", QByteArray()},             // the first token is not hexadecimal: nothing
        {"01 0G", bytes({0x01})},            // stops at the bad token, keeps what came before
        {"", QByteArray()},
        {"   ", QByteArray()},
        {"a", bytes({0x0A})},                // a last single digit is read too
        {"ab cd", bytes({0xAB, 0xCD})},      // lower case accepted
        {"  01   02  ", bytes({0x01, 0x02})}, // runs of blanks
        {"0102 03", bytes({0x01, 0x02, 0x03})},
        {"1 2 3", bytes({0x01, 0x02, 0x03})},
        {"123", bytes({0x12, 0x03})},
        {"01\t02", bytes({0x01, 0x02})},     // tabs are trimmed like blanks
        {"01 -2", bytes({0x01})},
        {"zz", QByteArray()},
        {"01 Z", bytes({0x01})},
    };
    for (const auto &c : cases) {
        // Puts the input text into any failure message from the two checks below it.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HexToBytes(QString::fromLatin1(c.text)), c.expected);
        EXPECT_EQ(HexToStr(QString::fromLatin1(c.text)), BytesToString(c.expected));
    }
}

// Covers all 256 byte values in both the byte form and the 8-bit text form; the second line also
// passes through text, so a byte changed by the code page conversion fails here.
TEST(BinUtils, HexRoundTripForAllBytes)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    EXPECT_EQ(HexToBytes(BytesToHex(all)), all);
    EXPECT_EQ(StringToBytes(HexToStr(StrToHex(BytesToString(all)))), all);
}

// Each byte becomes exactly one character, following code page 1251 where it defines one, so the
// length stays 256 and StringToBytes restores the array.
TEST(BinUtils, BytesAndStringCopyOneToOne)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = BytesToString(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(StringToBytes(text), all);
    EXPECT_EQ(text.at(0xC0), QChar(0x0410));
    EXPECT_EQ(text.at(0x41), QLatin1Char('A'));
    EXPECT_EQ(text.at(0x98), QChar(0x0098)); // undefined in 1251, kept as U+0098
    // A character outside 1251 becomes '?'.
    EXPECT_EQ(StringToBytes(QString(QChar(0x4E2D))), QByteArray("?"));
}

// BinToInt reads Size bytes little-endian from the 1-based Pos: Pos 2, Size 4 reads 02 03 04 05
// and gives 0x05040302. A bad Pos, too few bytes, Size 0 or empty data give 0, and Size above 8
// reads 8. Eight 0xFF bytes give -1, so the result is a signed 64-bit value.
TEST(BinUtils, BinToIntTable)
{
    const QByteArray d = bytes({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0xFF});
    EXPECT_EQ(BinToInt(d, 1, 1), 0x01);
    EXPECT_EQ(BinToInt(d, 1, 2), 0x0201);
    EXPECT_EQ(BinToInt(d, 2, 4), 0x05040302);
    EXPECT_EQ(BinToInt(d, 1, 8), 0x0807060504030201LL);
    EXPECT_EQ(BinToInt(d, 1, 9), 0x0807060504030201LL); // at most 8 bytes are read
    EXPECT_EQ(BinToInt(d, 10, 1), 0xFF);
    EXPECT_EQ(BinToInt(d, 0, 1), 0);  // Pos < 1
    EXPECT_EQ(BinToInt(d, -5, 1), 0);
    EXPECT_EQ(BinToInt(d, 11, 1), 0); // past the end
    EXPECT_EQ(BinToInt(d, 9, 3), 0);  // fewer than Size bytes remain
    EXPECT_EQ(BinToInt(d, 1, 0), 0);
    EXPECT_EQ(BinToInt(QByteArray(), 1, 1), 0);
    EXPECT_EQ(BinToInt(bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 1, 8), -1);
    EXPECT_EQ(BinToInt(BytesToString(d), 2, 2), 0x0302); // the 8-bit text form
}

// IntToBin keeps the low Size bytes little-endian and gives an empty string for Size outside 1 to
// 8. The loop checks that BinToInt undoes it at each size: at size 3 the mask is 0xFFFFFF and the
// expected value is 0x667788.
TEST(BinUtils, IntToBinTable)
{
    EXPECT_EQ(StringToBytes(IntToBin(0x0102, 2)), bytes({0x02, 0x01}));
    EXPECT_EQ(StringToBytes(IntToBin(0x0102, 1)), bytes({0x02}));
    EXPECT_EQ(StringToBytes(IntToBin(-1, 8)), QByteArray(8, '\xFF'));
    EXPECT_EQ(StringToBytes(IntToBin(std::numeric_limits<qint64>::min(), 8)),
              bytes({0, 0, 0, 0, 0, 0, 0, 0x80}));
    EXPECT_EQ(IntToBin(5, 0), QString());
    EXPECT_EQ(IntToBin(5, 9), QString());
    EXPECT_EQ(IntToBin(5, -1), QString());
    for (int size = 1; size <= 8; ++size) {
        const qint64 v = 0x1122334455667788LL;
        // At size 8 the shift would be 64 bits, which is undefined for qint64, so the full mask -1
        // is used instead.
        const qint64 mask = size == 8 ? -1 : ((qint64(1) << (8 * size)) - 1);
        EXPECT_EQ(BinToInt(IntToBin(v, size), 1, size), v & mask) << size;
    }
}

// The minimum is included because its magnitude has no positive qint64 form.
TEST(BinUtils, Int64ToStr)
{
    EXPECT_EQ(Int64ToStr(0), QStringLiteral("0"));
    EXPECT_EQ(Int64ToStr(-42), QStringLiteral("-42"));
    EXPECT_EQ(Int64ToStr(std::numeric_limits<qint64>::max()), QStringLiteral("9223372036854775807"));
    EXPECT_EQ(Int64ToStr(std::numeric_limits<qint64>::min()), QStringLiteral("-9223372036854775808"));
}

// SetBit on a bit that is already set changes nothing, and positions outside 0 to 7 are ignored.
// TestBit reads a 64-bit value, so bit 63 of the minimum is its sign bit, and positions outside 0
// to 63 read false.
TEST(BinUtils, SetBitAndTestBit)
{
    quint8 b = 0;
    SetBit(b, 0);
    EXPECT_EQ(b, 0x01);
    SetBit(b, 7);
    EXPECT_EQ(b, 0x81);
    SetBit(b, 7);
    EXPECT_EQ(b, 0x81);
    SetBit(b, 8); // outside the byte: nothing
    SetBit(b, -1);
    EXPECT_EQ(b, 0x81);

    EXPECT_TRUE(TestBit(0x81, 0));
    EXPECT_FALSE(TestBit(0x81, 1));
    EXPECT_TRUE(TestBit(0x81, 7));
    EXPECT_TRUE(TestBit(std::numeric_limits<qint64>::min(), 63));
    EXPECT_TRUE(TestBit(-1, 40));
    EXPECT_FALSE(TestBit(-1, 64));
    EXPECT_FALSE(TestBit(-1, -1));
}

// The 2^40 case shows that a value wider than 32 bits is compared without truncation; the
// static_assert shows that Min can run at compile time.
TEST(BinUtils, Min)
{
    EXPECT_EQ(Min(3, 5), 3);
    EXPECT_EQ(Min(-3, -5), -5);
    EXPECT_EQ(Min(qint64(1) << 40, 7), 7);
    EXPECT_EQ(Min(7u, 9u), 7u);
    static_assert(Min(2, 1) == 1);
}

struct RoundCase {
    double step, value, expected;
};

// ExRound rounds to the nearest multiple of step, with halves away from zero: 0.125 gives 0.13,
// -2.5 gives -3.0, and 1.3 at step 0.5 gives 1.5. The last row checks that a value above 32 bits
// keeps its whole part.
TEST(BinUtils, ExRoundTable)
{
    const RoundCase cases[] = {
        {0.01, 0.125, 0.13},   {0.01, -0.125, -0.13}, {0.01, 1234.567, 1234.57}, {0.01, 1234.564, 1234.56},
        {0.01, 0.0, 0.0},      {0.01, 0.005, 0.01},   {0.01, -0.005, -0.01},     {0.01, 0.0049, 0.0},
        {1.0, 2.5, 3.0},       {1.0, -2.5, -3.0},     {1.0, 2.4, 2.0},           {0.5, 1.3, 1.5},
        {0.01, 10995116277.0, 10995116277.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << " " << c.value);
        // The tolerance scales with the expected value and never drops below 1e-9, so the rows
        // that expect 0.0 still get a nonzero margin.
        EXPECT_NEAR(ExRound(c.step, c.value), c.expected, 1e-9 * std::max(1.0, std::fabs(c.expected)));
    }
}

} // namespace
