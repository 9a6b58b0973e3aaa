// The product-code parser: classification by length, the walk over application identifiers,
// its result codes and the GTIN of a marking code.
#include "common/gs1_parser.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

namespace {

// This separator byte ends a variable-length value before its maximum length.
const QByteArray GS(1, kGS1GroupSeparator);
// A 44-character value for AI 92, the length that marks the long asymmetric crypto field.
const QByteArray kSignature44(44, 'S');

struct TParseCase {
    const char *Name;
    QByteArray Code;
    int Result;
    uint16_t DataType;
};

} // namespace

TEST(Gs1Parser, ClassifiesAndReportsResultCodes)
{
    // Codes are classified by length first. 8, 13 and 14 characters give EAN-8, EAN-13 and ITF-14
    // whatever the content. Twenty characters with dashes at indexes 2 and 9 give a fur code,
    // while any other 20 characters give kGS1BadFurCode with data type 0. Other lengths walk the
    // AIs as DataMatrix. An empty code, or data ending after one digit of an AI, still returns
    // kGS1Ok. A separator right after fixed-length AI 01 is kGS1BadAI.
    const TParseCase cases[] = {
        {"EAN-8", "46000001", kGS1Ok, kCodeEAN8},
        {"EAN-13 of any content", "ab3defghijklm", kGS1Ok, kCodeEAN13},
        {"ITF-14", "04600000000001", kGS1Ok, kCodeITF14},
        {"29 characters", QByteArray(29, 'x'), kGS1Ok, kCodeGS1DataMatrix},
        {"fur code", "AB-123456-CDEFGHIJKL", kGS1Ok, kCodeFur},
        {"fur code without its first dash", "AB1123456-CDEFGHIJKL", kGS1BadFurCode, 0},
        {"fur code without its second dash", "AB-1234567CDEFGHIJKL", kGS1BadFurCode, 0},
        {"empty serial", "0104600000000001" "10ABC" + GS + "21" + GS, kGS1EmptyValue, kCodeGS1DataMatrix},
        {"separator after a fixed value", "0104600000000001" + GS + "21ABC", kGS1BadAI, kCodeGS1DataMatrix},
        {"AI not in the table", "12345678901234567890123", kGS1BadAI, kCodeGS1DataMatrix},
        {"letter where an AI digit belongs", "01046000000000012A", kGS1BadAI, kCodeGS1DataMatrix},
        {"three-digit AI", "2401234" + GS + "0104600000000001", kGS1Ok, kCodeGS1DataMatrix},
        {"four-digit AI", "7003123" + GS + "0104600000000001", kGS1Ok, kCodeGS1DataMatrix},
        {"empty", "", kGS1Ok, kCodeGS1DataMatrix},
        {"data ends inside an AI", "01046000000000011", kGS1Ok, kCodeGS1DataMatrix},
    };
    // The data type is checked even for error results, so a failed walk still records what the
    // code was classified as.
    for (const TParseCase &c : cases) {
        TMarkingDesc d;
        EXPECT_EQ(parse_gs1(c.Code, &d), c.Result) << c.Name;
        EXPECT_EQ(d.data_type, c.DataType) << c.Name;
    }
}

// The offsets point at the AI, not its value. AI 01 is at 0, AI 21 at 16 with the 6-character
// value "5abcde", and the separator at 24. AI 91 is at 25, its value EE10 is followed by a
// separator at 31, and AI 92 is at 32.
TEST(Gs1Parser, RecordsWhereTheFieldsOfAMarkingCodeBegin)
{
    const QByteArray code = "0104600000000001215abcde" + GS + "91EE10" + GS + "92" + kSignature44;
    TMarkingDesc d;
    ASSERT_EQ(parse_gs1(code, &d), kGS1Ok);
    EXPECT_TRUE(d.is_gtin_present);
    EXPECT_TRUE(d.is_serial_present);
    EXPECT_TRUE(d.is_crypto_asymmetric);
    EXPECT_FALSE(d.is_sscc_present || d.is_crypto_symmetric || d.is_crypto_tobacco || d.is_expdate_present);
    EXPECT_FALSE(d.is_crypto_asymmetric_short || d.is_crypto_asymmetric_short_legacy);
    EXPECT_EQ(d.kiz_id_offset, 0);
    EXPECT_EQ(d.serial_offset, 16);
    EXPECT_EQ(d.serial_size, 6);
    EXPECT_EQ(d.kpkiz_id_offset, 25);
    EXPECT_EQ(d.kpkiz_sign_offset, 32);
    EXPECT_EQ(d.data_type, kCodeGS1DataMatrix);
}

TEST(Gs1Parser, StopsAtTheCheckCodeAndKeepsPriceAndExpiry)
{
    // AI 93 ends the walk: what follows it is never read, not even a bad AI.
    const QByteArray code = "0104600000000001" "17250101" "8005123" + GS + "2112345" + GS + "93abcd" + GS + "XX";
    // The expiry AI 17 is at 16 after the 16 characters of AI 01. The walk goes on through 8005, a
    // separator, and serial 12345 of size 5. AI 93 sits at 40 and marks the symmetric crypto
    // field.
    TMarkingDesc d;
    ASSERT_EQ(parse_gs1(code, &d), kGS1Ok);
    EXPECT_TRUE(d.is_expdate_present);
    EXPECT_EQ(d.expdate_offset, 16);
    // 8005 begins at 24: its value at 28, less 2.
    EXPECT_EQ(d.up_offset, 26);
    EXPECT_EQ(d.up_size, 3);
    EXPECT_EQ(d.serial_size, 5);
    EXPECT_TRUE(d.is_crypto_symmetric);
    EXPECT_EQ(d.kpkiz_id_offset, code.indexOf("93abcd"));
}

TEST(Gs1Parser, VariableValueEndsAtItsLongestLength)
{
    // A serial of exactly 20 characters followed by a separator consumes the separator; one
    // of 20 followed by a digit ends there and the digit starts the next AI.
    const QByteArray serial20(20, 'S');
    // Without the separator the value still stops at 20 characters, so AI 01 begins at 22 instead
    // of 23.
    TMarkingDesc d;
    EXPECT_EQ(parse_gs1("21" + serial20 + GS + "0104600000000001", &d), kGS1Ok);
    EXPECT_EQ(d.serial_size, 20);
    EXPECT_TRUE(d.is_gtin_present);
    EXPECT_EQ(d.kiz_id_offset, 23);
    EXPECT_EQ(parse_gs1("21" + serial20 + "0104600000000001", &d), kGS1Ok);
    EXPECT_EQ(d.kiz_id_offset, 22);
}

TEST(Gs1Parser, RefusesCodesTooLongForItsOffsets)
{
    // A code of 0x10000 characters is refused, while one of 0xFFFF characters walks past the
    // length check and gets another result. The largest accepted length is therefore 0xFFFF.
    TMarkingDesc d;
    const QByteArray longest = "10" + QByteArray(0xFFFF - 2, '1');
    EXPECT_EQ(parse_gs1("21" + QByteArray(0x10000 - 2, '1'), &d), kGS1BadAI);
    EXPECT_NE(parse_gs1(longest, &d), kGS1BadAI);
}

TEST(Gs1Parser, GtinOnlyFromACodeThatHasOne)
{
    struct TCase {
        const char *Name;
        QString Code;
        QString Gtin;
    };
    const QString gs(QChar(0x1D));
    // A GTIN is taken only from AI 01, from the first 14 digits of AI 00's 18, or from the first
    // 14 characters of a 29-character code. Every other shape gives an empty string, including an
    // AI 01 value cut short and a walk that fails on a bad AI.
    const TCase cases[] = {
        {"AI 01", "0104600000000001215abcde" + gs + "91EE10" + gs + "92" + QString(44, 'S'), "04600000000001"},
        {"AI 00 (first 14 of its 18)", "00123456789012345678" "2112", "12345678901234"},
        {"29 characters", "04600000000001ABCDEFGHIJKLMNO", "04600000000001"},
        {"13 digits", "4600000000001", ""},
        {"7 characters", "0104600", ""},
        {"no AI 01 or 00", "21ABCDEFGH" + gs + "91EE10", ""},
        {"AI 01 cut short", "010460000000", ""},
        {"fur code", "AB-123456-CDEFGHIJKL", ""},
        {"bad AI", "0104600000000001" + gs + "21ABC", ""},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(GetGTIN(c.Code), c.Gtin) << c.Name;
}

TEST(Gs1Parser, TablesEndWithTheirMarkers)
{
    // The tag table has 27 entries, the last of which is the 0xFFFF end marker. Known AIs of 4, 3
    // and 2 digits return their given size, and AI 12, which is absent from the table, has no
    // handler.
    ASSERT_EQ(gs1_tags().size(), 27u);
    EXPECT_EQ(gs1_tags().back().tag, 0xFFFF);
    EXPECT_EQ(gs1_tag_sizes().back().first_digits, 0xFFFF);
    EXPECT_EQ(gs1_check_ai_size(8005, 4), 4);
    EXPECT_EQ(gs1_check_ai_size(253, 3), 3);
    EXPECT_EQ(gs1_check_ai_size(92, 2), 2);
    EXPECT_EQ(gs1_process_ai(12), nullptr);
}
