// The register's fonts and text printing onto the paper tape.
#include "driver/core/ResultCodes.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/store/Store.h"
#include "tests/support/VirtualRegister.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {
// Result codes the driver is expected to return for the refusals below.
constexpr int kBadParameter = 0x33;
constexpr int kWrongPassword = 0x4F;
} // namespace

class RegisterTextPrint : public VirtualRegisterTest {
protected:
    void setState(const QString &key, const QVariant &value)
    {
        // ASSERT inside this helper only leaves the helper; the calling test goes on unless it
        // checks for a fatal failure.
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { s.setValue(key, value); }));
    }

    // Text lines printed since the last call, with their fonts.
    std::vector<std::pair<QString, int>> printed()
    {
        // Only tape items after m_seen are read. m_seen then moves to the id of the last item
        // returned, so the next call sees only newer lines.
        QList<emu::TapeItem> items;
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { items = emu::tapeItems(s, m_seen); }));
        std::vector<std::pair<QString, int>> lines;
        for (const emu::TapeItem &i : items) {
            m_seen = i.id;
            lines.emplace_back(i.text, i.font);
        }
        return lines;
    }

private:
    // 0 makes the first call return everything on the tape.
    qint64 m_seen = 0;
};

TEST_F(RegisterTextPrint, FontMetricsOfTheModel)
{
    struct Case {
        int font, charWidth, charsPerLine;
    } const cases[] = {{1, 12, 48}, {2, 24, 24}, {3, 9, 64}, {4, 16, 36}, {5, 12, 48}, {6, 18, 32}, {7, 8, 72}};
    for (const Case &c : cases) {
        driver->SetPassword(30);
        driver->SetFontType(c.font);
        ASSERT_EQ(driver->GetFontMetrics(), 0) << c.font;
        EXPECT_EQ(driver->CharWidth(), c.charWidth) << c.font;
        EXPECT_EQ(driver->PrintWidth() / driver->CharWidth(), c.charsPerLine) << c.font;
        EXPECT_GT(driver->CharHeight(), 0) << c.font;
        // Seven fonts, numbered 1 to 7; the refusal cases expect 0 and 8 to be rejected.
        EXPECT_EQ(driver->FontCount(), 7) << c.font;
    }
}

TEST_F(RegisterTextPrint, FontMetricsRefusals)
{
    struct Case {
        const char *what;
        int password, font, code;
    } const cases[] = {
        {"cashier's password", 1, 1, kWrongPassword},
        {"no such password", 12345, 1, kWrongPassword},
        {"font 0", 30, 0, kBadParameter},
        {"font past the last", 30, 8, kBadParameter},
    };
    for (const Case &c : cases) {
        driver->SetPassword(c.password);
        driver->SetFontType(c.font);
        EXPECT_EQ(driver->GetFontMetrics(), c.code) << c.what;
    }
}

TEST_F(RegisterTextPrint, LinesAreWrappedOrCutAtTheFontsWidth)
{
    using Lines = std::vector<std::pair<QString, int>>;
    // 50 characters in font 1, with 48 per line, wrap to one line of 48 and one of 2.
    const QString a50(50, QLatin1Char('a'));
    struct Case {
        const char *what;
        zelmar::MethodId method;
        int font;
        // The parameter is switched off before the case and back on after it.
        const char *wrapParam; // model parameter switched off for the case, or null
        QString text;
        Lines lines;
    } const cases[] = {
        {"wrap: long line and a break", zelmar::MethodId::PrintStringWithWrap, 1, nullptr, a50 + "\nb",
         {{QString(48, QLatin1Char('a')), 1}, {"aa", 1}, {"b", 1}}},
        {"wrap: empty text is one empty line", zelmar::MethodId::PrintStringWithWrap, 1, nullptr, "", {{"", 1}}},
        {"wrap: CR LF, trailing break", zelmar::MethodId::PrintStringWithWrap, 1, nullptr, "x\r\n\r\ny\r\n",
         {{"x", 1}, {"", 1}, {"y", 1}}},
        {"font 2 wraps at 24", zelmar::MethodId::PrintStringWithFont, 2, nullptr, QString(30, QLatin1Char('f')),
         {{QString(24, QLatin1Char('f')), 2}, {QString(6, QLatin1Char('f')), 2}}},
        {"font 2 cuts when the model does not wrap", zelmar::MethodId::PrintStringWithFont, 2, "param.46",
         QString(30, QLatin1Char('f')), {{QString(24, QLatin1Char('f')), 2}}},
        {"string wraps in font 1", zelmar::MethodId::PrintString, 7, nullptr, a50,
         {{QString(48, QLatin1Char('a')), 1}, {"aa", 1}}},
        {"string cut when the model does not wrap", zelmar::MethodId::PrintString, 1, "param.45", a50,
         {{QString(48, QLatin1Char('a')), 1}}},
    };
    for (const Case &c : cases) {
        // setState uses ASSERT, but the cases use only EXPECT, so the parameter is restored even
        // when a case fails, and later cases still see wrapping on.
        if (c.wrapParam)
            setState(c.wrapParam, false);
        driver->SetStringForPrinting(c.text);
        driver->SetFontType(c.font);
        // call() dispatches on the method id, so one table can cover several print methods.
        EXPECT_EQ(driver->call(c.method), 0) << c.what;
        EXPECT_EQ(printed(), c.lines) << c.what;
        if (c.wrapParam)
            setState(c.wrapParam, true);
    }
}

TEST_F(RegisterTextPrint, FontThePrinterLacksPrintsNothing)
{
    // The font number is one past the seven checked in FontMetricsOfTheModel.
    driver->SetStringForPrinting("text");
    driver->SetFontType(8);
    EXPECT_EQ(driver->PrintStringWithFont(), kBadParameter);
    EXPECT_THAT(printed(), IsEmpty());
}

TEST_F(RegisterTextPrint, BusyPrinterAnswersBusyAndPrintsNothing)
{
    // The test expects the next two print calls to be refused with this code and to print nothing,
    // and the third to print.
    engine->setBusyPrints(2, zelmar::kRegWaitingPrintContinue);
    driver->SetStringForPrinting("one");
    driver->SetFontType(1);
    EXPECT_EQ(driver->PrintStringWithFont(), zelmar::kRegWaitingPrintContinue);
    EXPECT_EQ(driver->PrintString(), zelmar::kRegWaitingPrintContinue);
    EXPECT_THAT(printed(), IsEmpty());
    EXPECT_EQ(driver->PrintStringWithWrap(), 0);
    // The third call prints in font 1, the font set before the refused calls.
    EXPECT_EQ(printed(), (std::vector<std::pair<QString, int>>{{"one", 1}}));
}

TEST_F(RegisterTextPrint, FontOverridesForTests)
{
    // These overrides make a character 12 wide on a line only 10 wide. The wrapping at 40
    // characters below is what the register does in that case, not a value derived from these two
    // numbers.
    setState("font.3.printWidth", 10);
    setState("font.3.charWidth", 12);
    driver->SetPassword(30);
    driver->SetFontType(3);
    ASSERT_EQ(driver->GetFontMetrics(), 0);
    EXPECT_EQ(driver->PrintWidth(), 10);
    EXPECT_EQ(driver->CharWidth(), 12);
    // A character wider than the line: the register wraps at 40 characters.
    driver->SetStringForPrinting(QString(45, QLatin1Char('z')));
    ASSERT_EQ(driver->PrintStringWithFont(), 0);
    EXPECT_EQ(printed(), (std::vector<std::pair<QString, int>>{{QString(40, QLatin1Char('z')), 3}, {QString(5, QLatin1Char('z')), 3}}));
}
