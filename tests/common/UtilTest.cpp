// untTypes / untUtil: yes/no texts, spaced hex, CheckIntStr, GetSumm,
// code page 866, TCP port codes.
#include "common/CodePage.h"
#include "common/StrictConvert.h"
#include "common/untTypes.h"
#include "common/untUtil.h"

#include <QLocale>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace {

TEST(untTypes, BoolToYesNo)
{
    EXPECT_EQ(BoolToYesNo(true), QStringLiteral("[да]"));
    EXPECT_EQ(BoolToYesNo(false), QStringLiteral("[нет]"));
}

TEST(untUtil, StrToHexSpaced)
{
    // A control character followed by two Cyrillic letters; StrToHex works on their code page 1251
    // bytes, not on their UTF-16 values.
    const QString data = QString(QChar(0x01)) + QChar(0x0412) + QChar(0x044F); // 01 C2 FF in 1251
    // The spaced form puts a space after every byte, the last one included; the unspaced form has
    // none.
    EXPECT_EQ(StrToHex(data, true), QStringLiteral("01 C2 FF "));
    EXPECT_EQ(StrToHex(data, false), QStringLiteral("01C2FF"));
    // An empty string gives an empty result even in spaced mode, with no lone space.
    EXPECT_EQ(StrToHex(QString(), true), QString());
    EXPECT_EQ(StrToHex(QByteArray("\x01\xC2\xFF"), true), QStringLiteral("01 C2 FF "));
    // The one-argument overload separates bytes with spaces but leaves no trailing one, unlike
    // StrToHex(data, true).
    EXPECT_EQ(StrToHex(data), QStringLiteral("01 C2 FF")); // BinUtils' form still there
}

TEST(untUtil, GetBitStr)
{
    // 4 is binary 100, so bit 2 is set and bit 1 is clear, with bits counted from 0.
    EXPECT_EQ(GetBitStr(4, 2), QStringLiteral("[да]"));
    EXPECT_EQ(GetBitStr(4, 1), QStringLiteral("[нет]"));
}

TEST(untUtil, NotSetTexts)
{
    // Empty values get a placeholder text; any non-empty value is returned unchanged.
    EXPECT_EQ(GetINN(QString()), QStringLiteral("не задан"));
    EXPECT_EQ(GetINN(QStringLiteral("7701234567")), QStringLiteral("7701234567"));
    EXPECT_EQ(GetRNM(QString()), QStringLiteral("не задан"));
    EXPECT_EQ(GetRNM(QStringLiteral("0000000001012345")), QStringLiteral("0000000001012345"));
    EXPECT_EQ(GetSerialNumber(QString()), QStringLiteral("не введен"));
    EXPECT_EQ(GetSerialNumber(QStringLiteral("123")), QStringLiteral("123"));
}

TEST(untUtil, CheckIntStr)
{
    // 1024 characters is the longest accepted length, and an empty string is accepted as well.
    EXPECT_NO_THROW(CheckIntStr(QString(1024, QLatin1Char('1')), QStringLiteral("Password")));
    EXPECT_NO_THROW(CheckIntStr(QString(), QStringLiteral("Password")));
    try {
        CheckIntStr(QString(1025, QLatin1Char('1')), QStringLiteral("Password"));
        // Reached only when the call did not throw.
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        // Message() and what() must carry the same text, with the field name in double quotes and
        // no line break.
        EXPECT_EQ(e.Message(), QStringLiteral("Некорректное значение в поле \"Password\""));
        EXPECT_STREQ(e.what(), "Некорректное значение в поле \"Password\"");
    }
}

struct SummCase {
    const char *text;
    // 12.34 is stored as 123400.
    Currency expected; // ten-thousandths
};

TEST(untUtil, GetSummAcceptsTable)
{
    // Worked cases. "1 234,567" drops the spaces, reads the comma as the decimal point, and rounds
    // 1234.567 to 1234.57, giving 12345700. "-0,125" rounds to -0.13, giving -1300. Both '.' and
    // ',' are accepted as the decimal point, and 10995116277 is the largest magnitude accepted.
    const SummCase cases[] = {
        {"1 234,567", 12345700},     // 1234.57
        {"12.34", 123400},
        {"12,34", 123400},
        {"0", 0},
        {"-5", -50000},              // negative amounts inside the bound are kept
        {"-0,125", -1300},           // ExRound: halfway away from zero
        {"0.125", 1300},
        {"0.005", 100},
        {"0.0049", 0},
        {"10995116277", 109951162770000LL},
        {"-10995116277", -109951162770000LL},
        {"1e3", 10000000},
        {"1,5E+2", 1500000},
        {"+7", 70000},
        {" 1 0 ", 100000},
        {".5", 5000},
        {"5.", 50000},
        {"1e-400", 0},               // too small to represent: 0
        {"00012,30", 123000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // The field name only matters for the error message; here any throw is a failure.
            EXPECT_EQ(GetSumm(QString::fromUtf8(c.text), QStringLiteral("Summ1")), c.expected);
        } catch (const EError &e) {
            // Turns an unexpected exception into a failure for this case and lets the loop go on
            // to the next text.
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(untUtil, GetSummRejectsTable)
{
    // Rejected are values just past the bound in either direction (including through exponents),
    // non-decimal forms, empty text or a lone separator, repeated separators or signs, non-ASCII
    // digits, grouping marks other than space, and a tab.
    const char *cases[] = {
        "10995116278", "10995116277.01", "-10995116278", "1e400", "-1e300", "1e11", "inf", "-inf", "nan", "NaN",
        "infinity", "0x10", "0x1p3", "", " ", ",", ".", "1,2,3", "1.2.3", "1..2", "12a4", "a", "1e", "1e+",
        "--1", "+-1", "1-", "١٢", "1_000", "1'000", "$10", "1\t2",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        try {
            const Currency v = GetSumm(QString::fromUtf8(text), QStringLiteral("Summ7"));
            ADD_FAILURE() << "accepted as " << v;
        } catch (const EConvertError &e) {
            // This message puts CR LF before the quoted field name, unlike the CheckIntStr message
            // above.
            EXPECT_EQ(e.Message(), QStringLiteral("Некорректное значение в поле\r\n\"Summ7\""));
        }
    }
}

// The number parsers never touch the process locale (setlocale LC_NUMERIC) nor the default
// QLocale. A second thread watches both while the main thread parses under a decimal-comma
// default QLocale and a decimal-comma C locale where the system has one.
TEST(untUtil, NumberParsesLeaveLocaleStateAlone)
{
    // Captures the default QLocale before it is replaced; it is restored at the end of the test.
    const QLocale savedDefault;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Guards the premise: without a comma default, the watcher could not detect a switch to '.'.
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    const std::string savedNumeric = std::setlocale(LC_NUMERIC, nullptr);
    // Takes the first of these locales that setlocale accepts. If none is available, LC_NUMERIC
    // stays as it was and the test still runs.
    for (const char *comma : {"ru_RU.UTF-8", "de_DE.UTF-8", "C.UTF-8"})
        if (std::setlocale(LC_NUMERIC, comma))
            break;
    // The LC_NUMERIC locale actually in force, which the watcher compares against.
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);

    struct Parse {
        const char *name;
        std::function<void()> run;
    };
    // ASSERT_* inside these lambdas returns only from the lambda; the failure is still recorded
    // for the test.
    const Parse parses[] = {
        {"GetSumm", [] {
             // Under the comma default, "1.5" is still read as 1.5, so GetSumm does not take its
             // decimal point from the locale.
             ASSERT_EQ(GetSumm(QStringLiteral("1 234,567"), QStringLiteral("Summ1")), 12345700);
             ASSERT_EQ(GetSumm(QStringLiteral("1.5"), QStringLiteral("Summ1")), 15000);
         }},
        {"StrToFloatStrict", [] { ASSERT_DOUBLE_EQ(StrToFloatStrict(QStringLiteral("2.25")), 2.25); }},
    };
    for (const Parse &parse : parses) {
        SCOPED_TRACE(parse.name);
        // Fresh flags for each parser, so a change seen during one parser is not counted against
        // the next.
        std::atomic<bool> stop{false};
        std::atomic<int> changes{0};
        // Polls both the default QLocale and LC_NUMERIC while parsing runs. Any momentary change
        // counts, even one undone before the parse returns.
        std::thread watcher([&] {
            while (!stop.load()) {
                if (QLocale().decimalPoint() != QStringLiteral(",") || numeric != std::setlocale(LC_NUMERIC, nullptr))
                    changes.fetch_add(1);
                std::this_thread::yield();
            }
        });
        // Many repetitions widen the window in which a temporary locale switch could be seen.
        for (int i = 0; i < 2000; ++i)
            parse.run();
        // Must come before join, or the watcher loop never ends.
        stop.store(true);
        watcher.join();
        EXPECT_EQ(changes.load(), 0);
        // Checks the state directly as well, in case a change happened between the watcher's
        // polls.
        EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), numeric);
        EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    }
    std::setlocale(LC_NUMERIC, savedNumeric.c_str());
    QLocale::setDefault(savedDefault);
}

TEST(untUtil, Char866To1251MatchesTheSystemConverters)
{
    // Only used to check that the platform has this codec; each byte is then decoded by a fresh
    // decoder, so no state carries from one byte to the next.
    QStringDecoder ibm866("IBM866");
    ASSERT_TRUE(ibm866.isValid());
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const char byte = static_cast<char>(b);
        const QString system = QStringDecoder("IBM866").decode(QByteArrayView(&byte, 1));
        // Every single 866 byte must decode to exactly one UTF-16 unit, so system.at(0) is the
        // whole character.
        ASSERT_EQ(system.size(), 1);
        const QChar mine = Cp866ToChar(static_cast<quint8>(b));
        // The system table (ICU's ibm-866) swaps three control codes (1A, 1C, 7F) in the IBM
        // manner; the standard cp866 lower half is plain ASCII.
        if (b == 0x1A || b == 0x1C || b == 0x7F)
            EXPECT_EQ(mine, QChar(static_cast<char16_t>(b)));
        else
            EXPECT_EQ(mine, system.at(0));

        // 866 -> character -> 1251 through the system's 1251 encoder.
        const quint8 out = static_cast<quint8>(Char866To1251(byte));
        // A fresh encoder per byte, so hasError reflects only this character.
        QStringEncoder enc1251("windows-1251");
        const QByteArray viaSystem = enc1251.encode(QString(mine));
        // A character is representable in 1251 when encoding raised no error and gave exactly one
        // byte.
        const bool representable = !enc1251.hasError() && viaSystem.size() == 1;
        // These 866 bytes are the ones expected to have no 1251 byte; for them Char866To1251 must
        // give '?'.
        const bool boxOrSymbol = (b >= 176 && b <= 223) || b == 249 || b == 251 || b == 254;
        EXPECT_EQ(representable, !boxOrSymbol);
        if (representable)
            EXPECT_EQ(out, static_cast<quint8>(viaSystem.at(0)));
        else
            EXPECT_EQ(out, '?');
    }
}

TEST(untUtil, Str866To1251)
{
    // "Привет" in 866 is 8F E0 A8 A2 A5 E2; in 1251 CF F0 E8 E2 E5 F2.
    const QByteArray in("\x8F\xE0\xA8\xA2\xA5\xE2 \xB0\xF9!", 10);
    EXPECT_EQ(Str866To1251(in), QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2 ?" "?!", 10));
    // The QString overload gives the same conversion once the bytes are taken as 1251 text.
    EXPECT_EQ(Str866To1251(Cp1251ToString(in)), QStringLiteral("Привет ?" "?!"));
    // Empty input gives empty output.
    EXPECT_EQ(Str866To1251(QByteArray()), QByteArray());
}

TEST(untUtil, TCPPortCodes)
{
    // In hex the expected ports are 0x7030, 0x7031, 0x0030 and 0xF03F. The code's high nibble
    // lands in the port's top nibble and its low nibble in the lowest one.
    EXPECT_EQ(DecodeTCPPort(0x70), 28720);
    EXPECT_EQ(DecodeTCPPort(0x71), 28721);
    EXPECT_EQ(DecodeTCPPort(0x00), 48);
    EXPECT_EQ(DecodeTCPPort(0xFF), 0xF03F);
    EXPECT_EQ(EncodeTCPPort(28720), 0x70);
    EXPECT_EQ(EncodeTCPPort(28721), 0x71);
    // The round trip covers every one-byte code. It shows Encode inverts Decode on codes, not on
    // arbitrary ports.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(EncodeTCPPort(DecodeTCPPort(code)), code) << code;
}

} // namespace
