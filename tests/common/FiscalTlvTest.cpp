// Fiscal data as TLV: the writer's encoding of every value type, the reader's parse (nested
// composites, malformed input), the text forms, the checksums and the RNM check value.
#include "common/BinUtils.h"
#include "common/Checksums.h"
#include "common/CodePage.h"
#include "common/FiscalTagDictionary.h"
#include "common/FiscalTlv.h"
#include "common/RNMUtil.h"

#include <QDateTime>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Expected values in these tests are written as uppercase hex byte pairs separated by spaces,
// which is the form BytesToHex produces.
QString hex(const QByteArray &b) { return BytesToHex(b); }

TEST(FiscalTlv, EachValueTypeIsEncodedAsTheFormatsSay)
{
    // Each case has a name printed on failure, a lambda that adds one value to a fresh writer, and
    // the hex the writer must then hold.
    struct Case {
        const char *what;
        std::function<void(TlvWriter &)> write;
        const char *expected;
    };
    // Every record is a 2-byte little-endian tag, a 2-byte little-endian length, then the value.
    // For example, tag 1054 is 0x041E and gives "1E 04", length 1 gives "01 00", then the value 2.
    // For the amount, 1234550 encodes as 0x303A = 12346: the input is in hundredths of a kopeck,
    // and 12345.5 rounds up. For fvln, the first value byte is the count of decimals, so 1500 with
    // 3 decimals gives "03", then 0x05DC little-endian. The composite's length 5 is its child's
    // 4-byte header plus the child's 1-byte value.
    const Case cases[] = {
        {"byte", [](TlvWriter &w) { w.addByte(1054, 2); }, "1E 04 01 00 02"},
        {"uint16", [](TlvWriter &w) { w.addUInt16(1213, 0x1234); }, "BD 04 02 00 34 12"},
        {"uint32", [](TlvWriter &w) { w.addUInt32(1040, 0xA1B2C3D4u); }, "10 04 04 00 D4 C3 B2 A1"},
        {"vln takes the bytes it needs", [](TlvWriter &w) { w.addVln(1020, 0x010203); }, "FC 03 03 00 03 02 01"},
        {"vln of zero is one byte", [](TlvWriter &w) { w.addVln(1020, 0); }, "FC 03 01 00 00"},
        {"amount in kopecks, rounded half up", [](TlvWriter &w) { w.addAmount(1020, 1234550); }, "FC 03 02 00 3A 30"},
        {"fvln from digits", [](TlvWriter &w) { w.addFvln(1023, 1500, 3); }, "FF 03 03 00 03 DC 05"},
        {"fvln from a double", [](TlvWriter &w) { w.addFvln(1023, 1.5); }, "FF 03 02 00 01 0F"},
        {"fvln of a whole number", [](TlvWriter &w) { w.addFvln(1023, 2.0); }, "FF 03 02 00 00 02"},
        {"bit field in its bytes", [](TlvWriter &w) { w.addBits(1205, 0x80000001u, 4); }, "B5 04 04 00 01 00 00 80"},
        {"unix time of the local moment", [](TlvWriter &w) { w.addTime(1012, QDateTime(QDate(2024, 3, 18), QTime(10, 0))); },
         "F4 03 04 00 A0 10 F8 65"},
        {"string in code page 866", [](TlvWriter &w) { w.addString(1021, QString::fromUtf8("Тест")); }, "FD 03 04 00 92 A5 E1 E2"},
        {"byte array as it is", [](TlvWriter &w) { w.addBytes(1077, QByteArray("\x00\xFF", 2)); }, "35 04 02 00 00 FF"},
        {"composite holds its children", [](TlvWriter &w) { w.addStlv(1059, TlvWriter().addByte(1199, 1)); },
         "23 04 05 00 AF 04 01 00 01"},
    };
    // A new writer per case, so the expected hex holds only that case's record.
    for (const Case &c : cases) {
        TlvWriter w;
        c.write(w);
        EXPECT_TRUE(w.ok()) << c.what;
        EXPECT_EQ(hex(w.data()), QString::fromLatin1(c.expected)) << c.what;
    }
}

// Each case appends to a writer that already holds one valid 5-byte record. A value that cannot be
// encoded must turn ok() false and leave that record as the whole output. Tags and lengths have
// 2-byte fields, so tag 70000 and a 65536-byte value cannot be stored. A mask of 0x100 needs 2
// bytes but is given 1. Three bytes are shorter than one 4-byte header.
TEST(FiscalTlv, ValuesThatDoNotFitMarkTheWriterFailed)
{
    const std::pair<const char *, std::function<void(TlvWriter &)>> cases[] = {
        {"negative amount", [](TlvWriter &w) { w.addAmount(1020, -1); }},
        {"value longer than 65535 bytes", [](TlvWriter &w) { w.addBytes(1077, QByteArray(65536, 'x')); }},
        {"tag 0", [](TlvWriter &w) { w.addByte(0, 1); }},
        {"tag above 65535", [](TlvWriter &w) { w.addByte(70000, 1); }},
        {"mask wider than its bytes", [](TlvWriter &w) { w.addBits(1206, 0x100, 1); }},
        {"non-finite fvln", [](TlvWriter &w) { w.addFvln(1023, std::numeric_limits<double>::infinity()); }},
        {"negative fvln", [](TlvWriter &w) { w.addFvln(1023, -1.0); }},
        {"failed child", [](TlvWriter &w) { w.addStlv(1059, TlvWriter().addAmount(1043, -5)); }},
        {"encoded bytes that are no TLV", [](TlvWriter &w) { w.addEncoded(QByteArray("\x01\x02\x03", 3)); }},
    };
    // A failure in one case cannot carry over, because each case gets its own writer.
    for (const auto &[what, write] : cases) {
        TlvWriter w;
        w.addByte(1054, 1);
        write(w);
        EXPECT_FALSE(w.ok()) << what;
        EXPECT_EQ(hex(w.data()), QStringLiteral("1E 04 01 00 01")) << what << ": nothing half-written";
    }
}

// The document has three top-level records: a uint32 and two composites. Tag 1043 exists only
// inside the first composite, so find has to descend into children to return it.
TEST(FiscalTlv, ReaderTakesNestedCompositesApartAndFindsTags)
{
    TlvWriter item;
    item.addString(1030, QStringLiteral("Tea")).addAmount(1043, 10000);
    TlvWriter doc;
    doc.addUInt32(1040, 7).addStlv(1059, item).addStlv(1059, TlvWriter().addString(1030, QStringLiteral("Cup")));
    const auto nodes = TlvReader::parse(doc.data());
    ASSERT_TRUE(nodes);
    ASSERT_EQ(nodes->size(), 3);
    EXPECT_EQ(TlvReader::toUInt(nodes->at(0).value), 7u);
    EXPECT_TRUE(nodes->at(1).composite);
    ASSERT_EQ(nodes->at(1).children.size(), 2);
    EXPECT_EQ(TlvReader::toString(nodes->at(1).children.at(0).value), QStringLiteral("Tea"));
    const TlvNode *amount = TlvReader::find(*nodes, 1043);
    ASSERT_NE(amount, nullptr);
    // 10000 in hundredths of a kopeck is 100 kopecks, shown with two decimals as 1.00.
    EXPECT_EQ(FiscalValueText(*amount), QStringLiteral("1.00"));
    EXPECT_EQ(TlvReader::find(*nodes, 1077), nullptr);
}

// The cases cover a 3-byte header where 4 are needed, and a length of 4 followed by only 2 bytes.
// They also cover a composite of length 3 whose child has only its 3-byte header, and one complete
// record followed by an extra 0x00. Each makes parse return an empty optional instead of a partial
// list.
TEST(FiscalTlv, MalformedInputIsRefusedWithoutReadingPastIt)
{
    const std::pair<const char *, QByteArray> cases[] = {
        {"header cut short", QByteArray("\x10\x04\x04", 3)},
        {"value cut short", QByteArray("\x10\x04\x04\x00\x01\x02", 6)},
        {"composite whose child is cut short", QByteArray("\x23\x04\x03\x00\xAF\x04\x01", 7)},
        {"trailing byte", QByteArray("\x1E\x04\x01\x00\x01\x00", 6)},
    };
    for (const auto &[what, data] : cases)
        EXPECT_FALSE(TlvReader::parse(data)) << what;
    EXPECT_TRUE(TlvReader::parse(QByteArray())) << "an empty sequence is a sequence";

    // Composites nested deeper than the reader goes are refused, not recursed into for ever.
    QByteArray deep = QByteArray("\x1E\x04\x01\x00\x01", 5);
    // The innermost 5-byte record is wrapped 40 times under tag 1059, making 41 levels. The reader
    // refuses this, so its nesting limit is below that depth. Writing the wrapper with addBytes
    // still yields bytes that the reader treats as a composite, because the reader decides by tag.
    for (int i = 0; i < 40; ++i)
        deep = TlvWriter().addBytes(1059, deep).data();
    EXPECT_FALSE(TlvReader::parse(deep));
}

TEST(FiscalTlv, TextFormsOfTheValueTypes)
{
    // Text forms seen here: an amount divides by 100 with two decimals. An fvln pads with leading
    // zeros up to its decimal count, so 5 with 3 decimals reads 0.005. Time reads as dd.MM.yyyy
    // HH:mm. Raw bytes and values of an unknown tag read as spaced hex.
    const std::tuple<const char *, QByteArray, const char *> cases[] = {
        {"amount", TlvWriter().addAmount(1020, 1234500).data(), "123.45"},
        {"fvln with decimals", TlvWriter().addFvln(1023, 1500, 3).data(), "1.500"},
        {"fvln below one", TlvWriter().addFvln(1023, 5, 3).data(), "0.005"},
        {"time", TlvWriter().addTime(1012, QDateTime(QDate(2024, 3, 18), QTime(10, 5))).data(), "18.03.2024 10:05"},
        {"string", TlvWriter().addString(1048, QString::fromUtf8("ООО Ромашка")).data(), "ООО Ромашка"},
        {"bytes", TlvWriter().addBytes(1162, QByteArray("\x44\x4D", 2)).data(), "44 4D"},
        {"unknown tag", TlvWriter().addBytes(9999, QByteArray("\x01", 1)).data(), "01"},
    };
    for (const auto &[what, data, expected] : cases) {
        const auto nodes = TlvReader::parse(data);
        ASSERT_TRUE(nodes && nodes->size() == 1) << what;
        EXPECT_EQ(FiscalValueText(nodes->at(0)), QString::fromUtf8(expected)) << what;
    }
    // In the line form, a composite is written as its dictionary name, then its tag in
    // parentheses, then a colon. Each child follows on its own line, indented by two spaces.
    const auto nodes = TlvReader::parse(TlvWriter().addStlv(1059, TlvWriter().addByte(1199, 1)).data());
    EXPECT_EQ(FiscalTlvLines(*nodes, true),
              QStringList({QString::fromUtf8("предмет расчета(1059):"), QString::fromUtf8("  ставка НДС(1199): 1")}));
}

TEST(FiscalTlv, CodePage866RoundTrip)
{
    const QString text = QString::fromUtf8("Кассовый чек №5 ёЁ");
    // Cyrillic letters, including ё, Ё and №, survive a round trip through code page 866. A
    // character the code page lacks, such as the euro sign, becomes a single '?'.
    EXPECT_EQ(Cp866ToString(StringToCp866(text)), text);
    EXPECT_EQ(StringToCp866(QString::fromUtf8("€")), QByteArray("?"));
}

TEST(Checksums, KnownCheckValues)
{
    // These are the standard check values over "123456789" for CRC-16/CCITT-FALSE and CRC-32. The
    // optional second argument to Crc32 continues from an earlier result, so splitting the input
    // gives the same CRC. An empty input returns the CRC-16 initial value 0xFFFF unchanged.
    EXPECT_EQ(Crc16CcittFalse("123456789"), 0x29B1);
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32("56789", Crc32("1234")), 0xCBF43926u) << "continued over parts";
    EXPECT_EQ(Crc16CcittFalse(""), 0xFFFF);
}

TEST(RNMUtil, CheckValueOfTheRegistrationNumber)
{
    struct Case {
        const char *ordinal, *inn, *serial, *rnm;
    };
    // An RNM is the ordinal zero-filled to 10 characters followed by six check characters, here
    // 016129 for ordinal 1. For the nullptr cases only the length and prefix are checked. An empty
    // ordinal becomes ten zeros, and a 12-digit ordinal is kept whole, so its RNM has 18
    // characters.
    const Case cases[] = {
        {"1", "7712345678", "12345", "0000000001016129"},
        {"0000000001", "7712345678", "12345", "0000000001016129"},
        {"", "7712345678", "12345", nullptr},                // ten zeros and the check value
        {"123456789012", "7712345678", "12345", nullptr},    // never cut: 12 + 6 characters
    };
    for (const Case &c : cases) {
        const QString rnm = MakeRNM(QString::fromLatin1(c.ordinal), QString::fromLatin1(c.inn), QString::fromLatin1(c.serial));
        if (c.rnm) {
            EXPECT_EQ(rnm, QString::fromLatin1(c.rnm)) << c.ordinal;
        }
        const QString ordinal = ZeroFill(QString::fromLatin1(c.ordinal), 10);
        EXPECT_EQ(rnm.size(), ordinal.size() + 6) << c.ordinal;
        EXPECT_TRUE(rnm.startsWith(ordinal)) << c.ordinal;
    }
    // The check value is CRC-16/CCITT-FALSE over 42 characters: the 10-character ordinal, the INN
    // padded to 12 as 007712345678, and the serial padded to 20. These add up to 10 + 12 + 20.
    EXPECT_EQ(ZeroFill(QStringLiteral("1"), 10) + QStringLiteral("00771234567800000000000000012345"),
              QStringLiteral("000000000100771234567800000000000000012345"));
    EXPECT_EQ(RNMCheckValue(QStringLiteral("1"), QStringLiteral("7712345678"), QStringLiteral("12345")),
              Crc16CcittFalse("000000000100771234567800000000000000012345"));
    EXPECT_EQ(MakeRNM(QString(), QStringLiteral("7712345678"), QStringLiteral("12345")).left(10), QStringLiteral("0000000000"));
}

TEST(RNMUtil, ValidationComparesTheWholeNumber)
{
    const QString inn = QStringLiteral("7712345678");
    const QString serial = QStringLiteral("12345");
    // Validation rebuilds the whole number from INN and serial, so any change fails: a different
    // check digit, INN or serial, an extra trailing character, or an empty string.
    EXPECT_TRUE(IsValidRNM(QStringLiteral("0000000001016129"), inn, serial));
    EXPECT_FALSE(IsValidRNM(QStringLiteral("0000000001016128"), inn, serial)) << "check value off by one";
    EXPECT_FALSE(IsValidRNM(QStringLiteral("0000000001016129"), QStringLiteral("7712345671"), serial)) << "other INN";
    EXPECT_FALSE(IsValidRNM(QStringLiteral("0000000001016129"), inn, QStringLiteral("12346"))) << "other serial";
    EXPECT_FALSE(IsValidRNM(QStringLiteral("00000000010161290"), inn, serial)) << "a character too many";
    EXPECT_FALSE(IsValidRNM(QString(), inn, serial));
}

} // namespace
