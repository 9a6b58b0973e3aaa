// TDriver's text printing: line widths from the font metrics, chunking, busy retries.
#include "driver/core/ResultCodes.h"
#include "emulator/engine/Engine.h"
#include "emulator/engine/PaperTape.h"
#include "tests/driver/DriverOnRegister.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Matches the password the register accepts for the system administrator, as in the
// call-convention tests.
constexpr int kSysAdminPassword = 30;
constexpr int kCashierPassword = 1;
// Result codes the register reports, compared against EDriverCheck::ResultCode.
constexpr int kWrongPassword = 0x4F;
constexpr int kBadParameter = 0x33;

// Gives font 2 the metrics of a test case.
struct FontCase {
    // What the test prints on failure.
    const char *what;
    // Written to font 2's state overrides before the width is asked for.
    int printWidth, charWidth;
    // What GetPrintStringWidth should return for these metrics.
    int expectedWidth;
};

} // namespace

using DriverPrintText = DriverOnRegister;

TEST_F(DriverPrintText, WidthOfTheModelsFontsIsPrintWidthDivCharWidth)
{
    // The model's fonts on 576-dot paper.
    const int expected[] = {48, 24, 64, 36, 48, 32, 72};
    for (int font = 1; font <= 7; ++font)
        EXPECT_EQ(drv->GetPrintStringWidth(font), expected[font - 1]) << font;
}

TEST_F(DriverPrintText, WidthBelowOneCountsAsForty)
{
    // Any quotient below 1 becomes 40. So 10 / 12 = 0 gives 40, 576 / -12 = -48 gives 40, and a
    // zero character width gives 40 without a division. -48 / -12 = 4 is kept. INT_MIN / -1 does
    // not fit in int, and 40 is expected there too.
    const FontCase cases[] = {
        {"ordinary", 48, 12, 4},
        {"character width 0", 576, 0, 40},
        {"character wider than the line", 10, 12, 40},
        {"negative character width", 576, -12, 40},
        {"no printable width", 0, 12, 40},
        {"both negative", -48, -12, 4},
        {"smallest width over -1", INT_MIN, -1, 40},
    };
    for (const FontCase &c : cases) {
        // The overrides go into the register's state, where GetFontMetrics reads them.
        setState(QStringLiteral("font.2.printWidth"), c.printWidth);
        setState(QStringLiteral("font.2.charWidth"), c.charWidth);
        EXPECT_EQ(drv->GetPrintStringWidth(2), c.expectedWidth) << c.what;
    }
}

TEST_F(DriverPrintText, WidthIsAskedAsSystemAdministratorAndPasswordComesBack)
{
    // The width query runs as the system administrator, and the caller's cashier password must be
    // back in Password afterwards.
    drv->SetPassword(kCashierPassword);
    drv->GetPrintStringWidth(1);
    EXPECT_EQ(drv->Password(), kCashierPassword);
    // Exactly one metrics call was made, with the system administrator's password.
    EXPECT_THAT(inputsOf("GetFontMetrics", "Password"), ElementsAre(QString::number(kSysAdminPassword)));
}

TEST_F(DriverPrintText, PasswordComesBackWhenTheMetricsFail)
{
    struct Case {
        const char *what;
        int sysAdminPassword, font, code;
    } const cases[] = {
        {"wrong system administrator password", 12345, 1, kWrongPassword},
        {"font the model lacks", kSysAdminPassword, 99, kBadParameter},
    };
    for (const Case &c : cases) {
        drv->SetPassword(kCashierPassword);
        drv->SetSysAdminPassword(c.sysAdminPassword);
        try {
            // A failed metrics call raises EDriverCheck carrying the register's code.
            drv->GetPrintStringWidth(c.font);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EDriverCheck &e) {
            EXPECT_EQ(e.ResultCode(), c.code) << c.what;
        }
        // Password is restored on the failure path as well as on success.
        EXPECT_EQ(drv->Password(), kCashierPassword) << c.what;
    }
}

TEST_F(DriverPrintText, TextIsCutIntoChunksOfTheFontsWidth)
{
    struct Case {
        const char *what;
        QString text;
        std::vector<QString> chunks;
    } const cases[] = {
        {"longer than a line", "abcdef", {"abcd", "ef"}},
        {"exactly one line", "abcd", {"abcd"}},
        {"empty line between two", "ab\n\ncd", {"ab", "", "cd"}},
        {"CR LF and CR breaks", "abc\r\ndefgh\rij", {"abc", "defg", "h", "ij"}},
        {"break at the end", "ab\n", {"ab"}},
        {"only a break", "\n", {""}},
        {"empty text", "", {}},
        // Code page 1251 has no such character: the register reads each half as "?".
        {"a surrogate pair is one character", QString::fromUtf8("abc\xF0\x9F\x98\x80" "de"), {"abc??", "de"}},
    };
    // 48 / 12 gives 4 characters per line for font 2.
    setState(QStringLiteral("font.2.printWidth"), 48);
    setState(QStringLiteral("font.2.charWidth"), 12);
    for (const Case &c : cases) {
        // Cleared per case, so inputsOf sees only this case's calls.
        engine->clearCallLog();
        drv->PrintText(c.text, 2);
        EXPECT_THAT(inputsOf("PrintStringWithFont", "StringForPrinting"), ElementsAreArray(c.chunks)) << c.what;
        // Every chunk is sent with the font the caller chose.
        for (const QString &font : inputsOf("PrintStringWithFont", "FontType"))
            EXPECT_EQ(font, "2") << c.what;
    }
}

TEST_F(DriverPrintText, ChunksLandOnThePaperInTheFont)
{
    // 40 / 10 gives 4 characters per line for font 3.
    setState(QStringLiteral("font.3.printWidth"), 40);
    setState(QStringLiteral("font.3.charWidth"), 10);
    drv->PrintText("abcdef\n\nxy", 3);
    QList<emu::TapeItem> items;
    // The tape is read inside a store transaction.
    ASSERT_TRUE(engine->transact([&](emu::Store &s) { items = emu::tapeItems(s); }));
    QStringList lines;
    for (const emu::TapeItem &item : items) {
        lines << item.text;
        EXPECT_EQ(item.font, 3);
    }
    // The blank line between the two texts reaches the paper as an empty item.
    EXPECT_THAT(lines, ElementsAre("abcd", "ef", "", "xy"));
}

TEST_F(DriverPrintText, ACharacterWiderThanTheLinePrintsFortyWideAndEnds)
{
    // 10 / 12 gives 0, which counts as 40, so 45 characters print as 40 and 5.
    setState(QStringLiteral("font.2.printWidth"), 10);
    setState(QStringLiteral("font.2.charWidth"), 12);
    drv->PrintText(QString(45, QLatin1Char('x')), 2);
    EXPECT_THAT(inputsOf("PrintStringWithFont", "StringForPrinting"),
                ElementsAre(QString(40, QLatin1Char('x')), QString(5, QLatin1Char('x'))));
}

// Font 0 asks for no metrics and does no splitting: one PrintStringWithWrap call with the whole
// text, even when the text is empty.
TEST_F(DriverPrintText, FontZeroHandsTheWholeTextToTheRegisterToWrap)
{
    struct Case {
        const char *what;
        QString text;
    } const cases[] = {
        {"two lines", "first line\nsecond line"},
        {"empty text", ""},
    };
    for (const Case &c : cases) {
        engine->clearCallLog();
        drv->PrintText(c.text, 0);
        EXPECT_THAT(inputsOf("PrintStringWithWrap", "StringForPrinting"), ElementsAre(c.text)) << c.what;
        EXPECT_THAT(callsOf("PrintStringWithFont"), IsEmpty()) << c.what;
        EXPECT_THAT(callsOf("GetFontMetrics"), IsEmpty()) << c.what;
    }
}

TEST_F(DriverPrintText, FontZeroFailureEndsTheCaller)
{
    // The next print fails once with the busy code; with font 0 that failure is thrown at once,
    // with no retry.
    engine->setBusyPrints(1, zelmar::kRegPrinterBusy);
    EXPECT_THROW(drv->PrintText("text", 0), EDriverCheck);
    EXPECT_EQ(callsOf("PrintStringWithWrap").size(), 1);
}

// "abcdef" makes two chunks, "abcd" and "ef". Two busy answers cost the first chunk three
// attempts, plus one for "ef": 4 calls. Four busy answers give 5 + 1 = 6. Five busy answers use up
// all five attempts on the first chunk, so 5 calls and an exception carrying the busy code.
TEST_F(DriverPrintText, BusyPrinterIsRetriedUpToFiveAttemptsPerChunk)
{
    struct Case {
        const char *what;
        int busy, code;
        bool succeeds;
        int attempts; // PrintStringWithFont calls in all
    } const cases[] = {
        {"not busy", 0, zelmar::kRegPrinterBusy, true, 2},
        {"busy twice, 80", 2, zelmar::kRegPrinterBusy, true, 4},
        {"busy four times, 75", 4, zelmar::kRegWaitingPrintContinue, true, 6},
        {"busy five times gives up on the first chunk", 5, zelmar::kRegPrinterBusy, false, 5},
        {"busy for ever, 75", 1000, zelmar::kRegWaitingPrintContinue, false, 5},
    };
    setState(QStringLiteral("font.2.printWidth"), 48);
    setState(QStringLiteral("font.2.charWidth"), 12);
    for (const Case &c : cases) {
        engine->clearCallLog();
        engine->setBusyPrints(c.busy, c.code);
        if (c.succeeds) {
            EXPECT_NO_THROW(drv->PrintText("abcdef", 2)) << c.what;
            EXPECT_EQ(drv->ResultCode(), 0) << c.what;
        } else {
            try {
                drv->PrintText("abcdef", 2);
                ADD_FAILURE() << c.what << ": no error";
            } catch (const EDriverCheck &e) {
                EXPECT_EQ(e.ResultCode(), c.code) << c.what;
            }
            EXPECT_EQ(drv->ResultCode(), c.code) << c.what;
        }
        EXPECT_EQ(callsOf("PrintStringWithFont").size(), c.attempts) << c.what;
        // Clears the busy setting so the next case starts with a printer that is not busy.
        engine->setBusyPrints(0, zelmar::kRegPrinterBusy);
    }
}

TEST_F(DriverPrintText, OtherFailuresAreNotRetried)
{
    // A code outside the retried pair: the first chunk fails once and the call ends with no retry.
    constexpr int kWaitingForContinue = 0x58;
    setState(QStringLiteral("font.2.printWidth"), 48);
    setState(QStringLiteral("font.2.charWidth"), 12);
    engine->setBusyPrints(3, kWaitingForContinue);
    try {
        drv->PrintText("abcdef", 2);
        ADD_FAILURE() << "no error";
    } catch (const EDriverCheck &e) {
        EXPECT_EQ(e.ResultCode(), kWaitingForContinue);
    }
    EXPECT_EQ(callsOf("PrintStringWithFont").size(), 1);
}
