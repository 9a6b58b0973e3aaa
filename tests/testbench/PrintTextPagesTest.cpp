// The pages of the group "Печать текста" on the virtual register: what each button sends, the
// loops and their stop, the print buffer's output, the lock test's refused locks and the
// character tables.
#include "emulator/engine/PaperTape.h"
#include "testbench/pages/printing/fmuPrintAttribute.h"
#include "testbench/pages/printing/fmuPrintBuffer.h"
#include "testbench/pages/printing/fmuPrintHeader.h"
#include "testbench/pages/printing/fmuPrintOperations.h"
#include "testbench/pages/printing/fmuPrintTest.h"
#include "testbench/pages/printing/fmuPrintText.h"
#include "testbench/pages/printing/fmuTestEncoding.h"
#include "testbench/pages/printing/untLockPrintTest.h"
#include "tests/testbench/PageOnRegister.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gmock/gmock.h>
#include <memory>
#include <stdexcept>

using ::testing::ElementsAre;

namespace {

class PrintTextPages : public PageOnRegister {
protected:
    // Looks the button up among the page's children by object name. The ASSERTs return only from
    // this helper, so a missing or disabled button fails the test while the caller's later lines
    // still run.
    template <class P> static void Click(P &page, const char *name)
    {
        auto *b = page.template findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        // click() emits clicked at once, so with a direct connection the page's handler has
        // finished when Click returns.
        b->click();
    }

    // Text lines printed since the last call.
    QStringList Printed()
    {
        // Reads every tape item after FSeen inside one engine transaction. The EXPECT fails the
        // test if the transaction itself reports failure.
        QList<emu::TapeItem> items;
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { items = emu::tapeItems(s, FSeen); }));
        QStringList lines;
        for (const emu::TapeItem &i : items) {
            // FSeen advances past every item, text or not, so the next call starts after the last
            // item seen. Calling Printed() and dropping its result is how the tests skip what was
            // printed before a click.
            FSeen = i.id;
            if (i.kind == emu::TapeKind::Text)
                lines << i.text;
        }
        return lines;
    }

    // The inputs of every call of a method, in order.
    QList<QVariantMap> Calls(const QString &method) const
    {
        // Scans the whole call log, so a test clears the log before a click when it wants only
        // that click's calls.
        QList<QVariantMap> calls;
        for (const emu::CallRecord &r : engine->callLog())
            if (r.method == method)
                calls << r.inputs;
        return calls;
    }

private:
    // Id of the last tape item Printed() has read. It starts at 0 and only moves forward.
    qint64 FSeen = 0;
};

TEST_F(PrintTextPages, TextPagePrintsTheTextLineByLineInItsFont)
{
    TfmPrintText page;
    // The page starts with its own verse, and the counter shows that text's 14 lines.
    EXPECT_EQ(page.edtLineCount->text(), QStringLiteral("14")) << "the default verse";
    page.memText->setPlainText(QStringLiteral("первая\n\nтретья"));
    // The counter follows the text. "первая", an empty line and "третья" count as 3, the empty
    // line included.
    EXPECT_EQ(page.edtLineCount->text(), QStringLiteral("3"));
    page.seFontType->setValue(2);
    page.chkUseSlipCheck->setChecked(true);
    // The box is checked while the driver's flag is false, so the flag after the click shows
    // whether "Печать" writes it.
    Driver()->SetUseSlipCheck(false);
    Printed();
    Click(page, "btnPrint");
    // The empty middle line is still sent and comes out as an empty tape line.
    EXPECT_EQ(Printed(), (QStringList{QStringLiteral("первая"), QString(), QStringLiteral("третья")}));
    const auto calls = Calls(QStringLiteral("PrintStringWithFont"));
    // One PrintStringWithFont per line, and each carries the spin box's font 2.
    ASSERT_EQ(calls.size(), 3);
    for (const QVariantMap &c : calls)
        EXPECT_EQ(c.value(QStringLiteral("FontType")).toInt(), 2);
    EXPECT_FALSE(Driver()->UseSlipCheck()) << "\"Печать\" leaves UseSlipCheck as the driver had it";
    EXPECT_TRUE(page.findChild<QPushButton *>(QStringLiteral("btnPrint"))->isEnabled());
    // After the loop ends, Print is enabled again and Stop is disabled.
    EXPECT_FALSE(page.btnStop->isEnabled());

    engine->clearCallLog();
    page.memText->clear();
    Click(page, "btnPrint");
    // With no lines the page makes no driver call at all, not even a setter.
    EXPECT_TRUE(engine->callLog().isEmpty()) << "an empty text sends nothing";
}

TEST_F(PrintTextPages, TextPageLoopEndsAtAFailureAndAtTheStopButton)
{
    TfmPrintText page;
    page.memText->setPlainText(QStringLiteral("a\nb\nc\nd"));
    Driver()->SetRunningPeriod(1);
    // A running test on the register refuses print commands; the header test below sees this as
    // code 0x50.
    ASSERT_EQ(Driver()->Test(), 0); // the printer is busy with a test run
    engine->clearCallLog();
    Click(page, "btnPrint");
    // Four lines are queued but only "a" is sent, because the loop does not go on after a nonzero
    // result.
    EXPECT_EQ(Calls(QStringLiteral("PrintStringWithFont")).size(), 1) << "the first failure ends the loop";
    // Ends the test run so the stop case below starts with a printer that accepts lines.
    ASSERT_EQ(Driver()->InterruptTest(), 0);

    engine->clearCallLog();
    // "Прервать" pressed while the first line's events are processed.
    QTimer::singleShot(0, &page, [&] { page.btnStop->click(); });
    Click(page, "btnPrint");
    // The queued Stop click runs during the first line, so the loop sends "a" and no other line.
    EXPECT_EQ(Calls(QStringLiteral("PrintStringWithFont")).size(), 1);
}

TEST_F(PrintTextPages, LineButtonsWriteTheirFlagsAndCallTheirMethods)
{
    TfmPrintText page;
    page.edtString->setText(QStringLiteral("строка"));
    // writesSlipCheck is whether the button copies the page's check box into the driver's
    // UseSlipCheck before it prints.
    const struct {
        const char *button, *method;
        bool writesSlipCheck;
    } cases[] = {
        {"btnPrintString", "PrintString", true},
        {"btnPrintWideString", "PrintWideString", false},
        {"btnPrintStringWithFont", "PrintStringWithFont", false},
        {"btnPrintStringWithWrap", "PrintStringWithWrap", true},
    };
    for (const auto &c : cases) {
        // Both sides are reset before each case, so a true flag after the click can only come from
        // this button.
        page.chkUseSlipCheck->setChecked(true);
        Driver()->SetUseSlipCheck(false);
        engine->clearCallLog();
        Click(page, c.button);
        EXPECT_EQ(CallCount(QString::fromLatin1(c.method)), 1) << c.button;
        EXPECT_EQ(Driver()->ResultCode(), 0) << c.button;
        EXPECT_EQ(Driver()->UseSlipCheck(), c.writesSlipCheck) << c.button;
        // Each button prints the one edited string as a single tape line.
        EXPECT_THAT(Printed(), ElementsAre(QStringLiteral("строка"))) << c.button;
    }
    Click(page, "btnOpenNonfiscalDocument");
    EXPECT_EQ(Driver()->ResultCode(), 0);
    Click(page, "btnCloseNonfiscalDocument");
    EXPECT_EQ(Driver()->ResultCode(), 0);
}

TEST_F(PrintTextPages, TextFilesRoundTrip)
{
    QTemporaryDir dir;
    TfmPrintText page;
    page.memText->setPlainText(QStringLiteral("строка 1\nстрока 2"));
    // SaveFileName is the path the fixture's save dialog returns, and SaveFilters collects the
    // filter strings the page passes to it.
    SaveFileName = dir.filePath(QStringLiteral("text.txt"));
    Click(page, "btnSaveFile");
    ASSERT_EQ(SaveFilters.size(), 1);
    EXPECT_EQ(SaveFilters[0], QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*.*) | txt"));

    page.memText->clear();
    // The open-file question is swapped for one that returns the saved path. The old one is
    // restored right after the click so the swap lasts for this click only.
    const TOpenFileQuestion previous = SetOpenFileQuestion([&](QWidget *, const QString &, const QString &) { return SaveFileName; });
    Click(page, "btnOpenFile");
    SetOpenFileQuestion(previous);
    EXPECT_EQ(page.memText->toPlainText(), QStringLiteral("строка 1\nстрока 2"));
    // The round trip shows no message box.
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(PrintTextPages, HeaderPageShowsTheThroughNumberOnlyAfterSuccess)
{
    TfmPrintHeader page;
    Click(page, "btnPrintDocumentTitle");
    // The first title printed on this register shows through number 1.
    EXPECT_EQ(page.edtOpenDocumentNumber->text(), QStringLiteral("1"));
    Driver()->SetRunningPeriod(1);
    ASSERT_EQ(Driver()->Test(), 0);
    Click(page, "btnPrintDocumentTitle");
    EXPECT_EQ(Driver()->ResultCode(), 0x50);
    // A refused title clears the field instead of leaving the number of an earlier success.
    EXPECT_TRUE(page.edtOpenDocumentNumber->text().isEmpty());
    ASSERT_EQ(Driver()->InterruptTest(), 0);

    // After InterruptTest these three buttons print normally and return 0.
    for (const char *button : {"btnPrintCliche", "btnPrintTrailer", "btnFinishDocument"}) {
        Click(page, button);
        EXPECT_EQ(Driver()->ResultCode(), 0) << button;
    }
}

TEST_F(PrintTextPages, AttributesPageSendsAllNumbersWhateverTheAnswers)
{
    TfmPrintAttribute page;
    page.edtAttributeNumber->setText(QStringLiteral("3"));
    page.memAttributeValue->setPlainText(QStringLiteral("a\nb"));
    Click(page, "btnPrintAttribute");
    ASSERT_EQ(Calls(QStringLiteral("PrintAttribute")).size(), 1);
    // The memo's "\n" breaks are sent as "\r\n": "a\nb" arrives as "a\r\nb".
    EXPECT_EQ(Calls(QStringLiteral("PrintAttribute"))[0].value(QStringLiteral("AttributeValue")).toString(), QStringLiteral("a\r\nb"));

    Driver()->SetRunningPeriod(1);
    ASSERT_EQ(Driver()->Test(), 0); // every attribute is refused now
    engine->clearCallLog();
    Click(page, "btnPrintAllAttributes");
    const auto calls = Calls(QStringLiteral("PrintAttribute"));
    // "all attributes" sends numbers 0 to 255, one call each, and keeps going though every call is
    // refused. The text loop, by contrast, stops at its first failure.
    ASSERT_EQ(calls.size(), 256);
    for (int n = 0; n < 256; ++n)
        EXPECT_EQ(calls[n].value(QStringLiteral("AttributeNumber")).toInt(), n);
}

TEST_F(PrintTextPages, BufferPageReadsCountsLinesAndTheWholeBuffer)
{
    // The buffer is emptied first so the counts below start from zero.
    ASSERT_EQ(Driver()->ClearPrintBuffer(), 0);
    TfmPrintBuffer page;
    EXPECT_EQ(page.cbPrintBufferFormat->currentIndex(), 2);

    Click(page, "btnReadBuffer");
    EXPECT_TRUE(Lines(page.Memo).isEmpty());
    // Reading an empty buffer makes no ReadPrintBufferLine call and leaves the memo empty.
    EXPECT_EQ(CallCount(QStringLiteral("ReadPrintBufferLine")), 0) << "an empty buffer reads no line";

    // The second string carries the "&#7;" sequence as text. Format 1 shows the line without it,
    // and format 2 shows it as sent.
    for (const char *text : {"один", "два&#7;"}) {
        Driver()->SetStringForPrinting(QString::fromUtf8(text));
        ASSERT_EQ(Driver()->PrintString(), 0);
    }
    Click(page, "btnLineCount");
    // Two strings printed give two lines in the buffer and two printed lines.
    ExpectLines(Lines(page.Memo), {QStringLiteral("Количество строк в буфере печати : 2"), QStringLiteral("Количество напечатаных строк : 2")});

    // Line numbers count from 0, so "1" reads the second string, "два".
    page.edtLineNumber->setText(QStringLiteral("1"));
    page.cbPrintBufferFormat->setCurrentIndex(1);
    Click(page, "btnReadLine");
    ExpectLines(Lines(page.Memo), {QStringLiteral("два")});

    page.cbPrintBufferFormat->setCurrentIndex(2);
    Click(page, "btnReadBuffer");
    // Format 2 prefixes each line with its three-digit index, starting at "000: ".
    ExpectLines(Lines(page.Memo), {QStringLiteral("000: один"), QStringLiteral("001: два&#7;")});

    // A line past the end fails: the lines before it stay, the result panel has the code.
    page.edtLineNumber->setText(QStringLiteral("5"));
    Click(page, "btnReadLine");
    EXPECT_EQ(Driver()->ResultCode(), 0x33);
    EXPECT_TRUE(Lines(page.Memo).isEmpty());

    Click(page, "btnClearPrintBuffer");
    Click(page, "btnLineCount");
    // After clearing, the count's first line reports 0.
    EXPECT_EQ(Lines(page.Memo).value(0), QStringLiteral("Количество строк в буфере печати : 0"));
    Click(page, "btnClearOutput");
    EXPECT_TRUE(Lines(page.Memo).isEmpty());
}

TEST_F(PrintTextPages, OperationsPageFeedsCutsRunsTheTestAndTheJournal)
{
    TfmPrintOperations page;
    const struct {
        const char *button, *method;
    } cases[] = {
        {"btnFeedDocument", "FeedDocument"},   {"btnTest", "Test"},
        {"btnInterruptTest", "InterruptTest"}, {"btnCutCheck", "CutCheck"},
        {"btnJournalOperation", "JournalOperation"},
    };
    for (const auto &c : cases) {
        engine->clearCallLog();
        Click(page, c.button);
        EXPECT_EQ(CallCount(QString::fromLatin1(c.method)), 1) << c.button;
        EXPECT_EQ(Driver()->ResultCode(), 0) << c.button;
        if (QLatin1String(c.method) == QLatin1String("FeedDocument")) {
            // The feed button sends the page's default StringQuantity of 15.
            EXPECT_EQ(Calls(QStringLiteral("FeedDocument")).value(0).value(QStringLiteral("StringQuantity")).toInt(), 15);
        }
    }
    page.cbCutType->setCurrentIndex(1);
    Click(page, "btnCutCheck");
    // Cut type index 1 is sent as CutType true.
    EXPECT_TRUE(Calls(QStringLiteral("CutCheck")).last().value(QStringLiteral("CutType")).toBool()) << "\"неполная\" is true";
}

// A LockPort that raises is a refused lock: that pass prints nothing and releases nothing, and
// the next pass prints its eleven lines under the lock.
TEST_F(PrintTextPages, LockTestNeverPrintsWithoutTheLock)
{
    TfmPrintTest page;
    int locks = 0;
    // LockHook stands in for the page's port lock. Its first call throws, which the page takes as
    // a refused lock. The second call presses Stop, so this pass is the last, and then takes the
    // real lock.
    page.LockHook = [&] {
        if (++locks == 1)
            throw std::runtime_error("the port cannot be reached");
        page.btnStopClick(); // this pass is the last
        return Driver()->LockPort();
    };
    engine->clearCallLog();
    Click(page, "btnStart");
    // Exactly two lock attempts are made: the refused one and the one that printed.
    EXPECT_EQ(locks, 2);
    const auto prints = Calls(QStringLiteral("PrintString"));
    // Eleven lines come from the single locked pass: a line of 31 dashes, then ten numbered lines.
    // The last one is "10: …" with this process's id.
    ASSERT_EQ(prints.size(), 11);
    EXPECT_EQ(prints[0].value(QStringLiteral("StringForPrinting")).toString(), QString(31, QLatin1Char('-')));
    EXPECT_EQ(prints[10].value(QStringLiteral("StringForPrinting")).toString(),
              QStringLiteral("10: Строка для печати(ID:%1)").arg(QCoreApplication::applicationPid()));
    EXPECT_EQ(CallCount(QStringLiteral("FeedDocument")), 1);
    // One feed and one cut, both from the pass that held the lock.
    EXPECT_EQ(CallCount(QStringLiteral("CutCheck")), 1);
    EXPECT_EQ(page.edtRepeatCount->text(), QStringLiteral("2"));
    // Both passes count as repeats, but the refused lock does not count as an error.
    EXPECT_EQ(page.edtErrorCount->text(), QStringLiteral("0"));
    EXPECT_TRUE(page.btnStart->isEnabled());
    EXPECT_FALSE(page.btnStop->isEnabled());
    // The port is free again: another object takes it.
    auto other = makeDriver();
    EXPECT_EQ(other->LockPort(), 0);
    other->UnlockPort();
}

TEST_F(PrintTextPages, SpeedTestAndFontSample)
{
    TfmPrintTest page;
    page.edtSpeedLineCount->setText(QStringLiteral("0"));
    engine->clearCallLog();
    Click(page, "btnSpeedTest");
    // A count of 0 sends no line and leaves the speed field empty.
    EXPECT_EQ(CallCount(QStringLiteral("PrintString")), 0);
    EXPECT_TRUE(page.edtPrintSpeed->text().isEmpty());

    page.edtSpeedLineCount->setText(QStringLiteral("3"));
    Printed();
    Click(page, "btnSpeedTest");
    // Three lines are printed as "Строка" followed by the line number; the exact text, two spaces
    // included, is checked.
    EXPECT_EQ(Printed(), (QStringList{QStringLiteral("Строка  1"), QStringLiteral("Строка  2"), QStringLiteral("Строка  3")}));
    EXPECT_FALSE(page.edtPrintSpeed->text().isEmpty());

    Click(page, "btnFontTest");
    const QStringList lines = Printed();
    // Fourteen lines in all: each of the seven fonts gets a title "Шрифт N" and a sample cut from
    // the repeated digits.
    ASSERT_EQ(lines.size(), 14) << "two lines for each of the seven fonts";
    EXPECT_EQ(lines[0], QStringLiteral("Шрифт 1"));
    EXPECT_EQ(lines[1], QStringLiteral("0123456789").repeated(5).left(48));
    // The samples widen with the font: font 1 gets 48 characters and font 7 gets 72.
    EXPECT_EQ(lines[13], QStringLiteral("0123456789").repeated(8).left(72));
}

TEST(FontSampleWidth, IsTheFontsLineWithinThePattern)
{
    const struct {
        int printWidth, charWidth, expected;
    } cases[] = {
        {576, 12, 48}, {576, 0, 40}, {10, 0, 40}, {20000, 1, 110}, {10, 12, 0}, {-24, 12, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FontSampleWidth(c.printWidth, c.charWidth), c.expected) << c.printWidth << "/" << c.charWidth;
}

TEST_F(PrintTextPages, CharacterTables)
{
    const QStringList codePage = CodePageLines();
    // Sixteen rows, each a "0xNN " prefix of 5 characters followed by 16 characters.
    ASSERT_EQ(codePage.size(), 16);
    EXPECT_EQ(codePage[15].left(5), QStringLiteral("0xF0 "));
    EXPECT_EQ(codePage[4], QStringLiteral("0x40 @ABCDEFGHIJKLMNO"));
    EXPECT_EQ(codePage[0].size(), 5 + 16);

    const QStringList escapes = RegisterCodePageLines();
    // 32 rows of 8 escapes give 256 "&#" sequences, one for each byte.
    ASSERT_EQ(escapes.size(), 32);
    EXPECT_EQ(escapes[1], QStringLiteral("0x08 &#8;&#9;&#10;&#11;&#12;&#13;&#14;&#15;"));
    EXPECT_EQ(escapes.join(QString()).count(QStringLiteral("&#")), 256);

    const QStringList armenian = ArmenianLines();
    // Twelve rows of 8 cover 0x0530 to 0x058F: the last row starts at 0x0588 and 0x0588 + 7 =
    // 0x058F.
    ASSERT_EQ(armenian.size(), 12);
    EXPECT_TRUE(armenian.first().startsWith(QStringLiteral("0x0530: ")));
    EXPECT_TRUE(armenian.last().startsWith(QStringLiteral("0x0588: ")));
    EXPECT_EQ(armenian.last().right(1), QString(QChar(0x058F)));

    // The register prints its own bytes for the escapes.
    TfmTestEncoding page;
    Click(page, "btnRegisterCodePage");
    // The button loads the 32 escape rows into the page's memo.
    EXPECT_EQ(page.edtLineCount->text(), QStringLiteral("32"));
    // Row 24 starts at 24 × 8 = 192 = 0xC0.
    page.memText->setPlainText(escapes[24]); // bytes 0xC0..0xC7
    Printed();
    Click(page, "btnPrint");
    EXPECT_THAT(Printed(), ElementsAre(QStringLiteral("0xC0 АБВГДЕЖЗ")));
}

} // namespace
