// The register's paper handling outside receipts: the print buffer and its formats, the test
// run and the busy answers it gives, feeds and cuts, titles, cliché and advertising text,
// attributes, non-fiscal documents and the journal.
#include "emulator/engine/PaperTape.h"
#include "emulator/store/Store.h"
#include "tests/support/VirtualRegister.h"

#include <QElapsedTimer>
#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {
constexpr int kBadParameter = 0x33;
constexpr int kNotSupported = 0x37;
constexpr int kReceiptOpen = 0x4A;
constexpr int kPrinting = 0x50;
constexpr int kWrongOperation = 0x5E;
constexpr int kModeTestRun = 10;
constexpr int kAdvancedPrinting = 5;
} // namespace

class RegisterPaper : public VirtualRegisterTest {
protected:
    void SetUp() override
    {
        VirtualRegisterTest::SetUp();
        driver->SetPassword(30);
    }

    void setState(const QString &key, const QVariant &value)
    {
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { s.setValue(key, value); }));
    }

    // What was printed since the last call: text lines as they are, feeds as "<feed N>", cuts as
    // "<cut full>" / "<cut partial>".
    QStringList printed()
    {
        QList<emu::TapeItem> items;
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { items = emu::tapeItems(s, m_seen); }));
        QStringList out;
        for (const emu::TapeItem &i : items) {
            m_seen = i.id;
            switch (i.kind) {
            case emu::TapeKind::Text: out << i.text; break;
            case emu::TapeKind::Feed: out << QStringLiteral("<feed %1>").arg(i.font); break;
            case emu::TapeKind::Cut: out << QStringLiteral("<cut %1>").arg(i.text); break;
            default: out << QStringLiteral("<other>"); break;
            }
        }
        return out;
    }

    int print(const QString &text)
    {
        driver->SetStringForPrinting(text);
        return driver->PrintString();
    }

private:
    qint64 m_seen = 0;
};

// The line printed before ClearPrintBuffer must not count, so the buffer holds only the two lines
// printed after it.
TEST_F(RegisterPaper, PrintBufferHoldsTheLinesSinceItWasClearedInThreeFormats)
{
    ASSERT_EQ(print(QStringLiteral("до очистки")), 0);
    ASSERT_EQ(driver->ClearPrintBuffer(), 0);
    ASSERT_EQ(print(QStringLiteral("первая")), 0);
    // The &#N; escapes put raw bytes into the buffer: a tab (9) and an escape byte (27), while
    // &#67; comes back below as a plain "C".
    ASSERT_EQ(print(QStringLiteral("A&#9;B&#27;&#67;")), 0); // a tab and an escape byte, then "C"

    // ReadPrintBufferLineNumber fills both PrintBufferLineNumber and LineNumber; both are 2
    // because the clear dropped the earlier line.
    ASSERT_EQ(driver->ReadPrintBufferLineNumber(), 0);
    EXPECT_EQ(driver->PrintBufferLineNumber(), 2);
    EXPECT_EQ(driver->LineNumber(), 2);

    // Format 0 returns the stored bytes with the control bytes in them. Format 1 drops the control
    // bytes, so "A\tB\x1bC" becomes "ABC". Format 2 writes them back as &#N; escapes, but leaves
    // the printable C unescaped.
    struct Case {
        int line, format;
        QString expected;
    } const cases[] = {
        {0, 0, QStringLiteral("первая")},
        {1, 0, QStringLiteral("A\tB\x1b") + QLatin1Char('C')},
        {1, 1, QStringLiteral("ABC")},
        {1, 2, QStringLiteral("A&#9;B&#27;C")},
    };
    for (const Case &c : cases) {
        driver->SetLineNumber(c.line);
        driver->SetPrintBufferFormat(c.format);
        ASSERT_EQ(driver->ReadPrintBufferLine(), 0) << c.line << "/" << c.format;
        EXPECT_EQ(driver->StringForPrinting(), c.expected) << c.line << "/" << c.format;
    }

    struct Refusal {
        int line, format;
    } const refusals[] = {{2, 0}, {-1, 0}, {0, 3}};
    for (const Refusal &r : refusals) {
        driver->SetLineNumber(r.line);
        driver->SetPrintBufferFormat(r.format);
        EXPECT_EQ(driver->ReadPrintBufferLine(), kBadParameter) << r.line << "/" << r.format;
    }

    // A second clear leaves the buffer empty, so the line count reads 0.
    ASSERT_EQ(driver->ClearPrintBuffer(), 0);
    ASSERT_EQ(driver->ReadPrintBufferLineNumber(), 0);
    EXPECT_EQ(driver->PrintBufferLineNumber(), 0);
}

TEST_F(RegisterPaper, TestRunAnswersBusyUntilInterrupted)
{
    // A period of 1 starts a run that lasts until InterruptTest. While it lasts, printing, feeding
    // and a second Test all answer kPrinting.
    driver->SetRunningPeriod(1);
    ASSERT_EQ(driver->Test(), 0);
    EXPECT_EQ(print(QStringLiteral("во время прогона")), kPrinting);
    // The feed gets valid settings (one line, receipt ribbon), so its kPrinting answer comes from
    // the run and not from a parameter refusal.
    driver->SetStringQuantity(1);
    driver->SetUseReceiptRibbon(true);
    EXPECT_EQ(driver->FeedDocument(), kPrinting);
    EXPECT_EQ(driver->Test(), kPrinting) << "a second run while one lasts";
    ASSERT_EQ(driver->GetShortECRStatus(), 0);
    // During the run the short status reports mode kModeTestRun with advanced mode
    // kAdvancedPrinting.
    EXPECT_EQ(driver->ECRMode(), kModeTestRun);
    EXPECT_EQ(driver->ECRAdvancedMode(), kAdvancedPrinting);

    // After the interrupt, printing is accepted again. The tape shows the run's header, the
    // interrupt line and the new text, and nothing printed during the run.
    ASSERT_EQ(driver->InterruptTest(), 0);
    ASSERT_EQ(print(QStringLiteral("после прогона")), 0);
    EXPECT_THAT(printed(), ElementsAre(QStringLiteral("ТЕСТОВЫЙ ПРОГОН"), QStringLiteral("ТЕСТОВЫЙ ПРОГОН ПРЕРВАН"),
                                       QStringLiteral("после прогона")));
    ASSERT_EQ(driver->GetShortECRStatus(), 0);
    EXPECT_NE(driver->ECRMode(), kModeTestRun);

    // A period of 100 is refused up front with kBadParameter, so no run starts.
    driver->SetRunningPeriod(100);
    EXPECT_EQ(driver->Test(), kBadParameter);
}

// A run of period 0 is one pass of the model's time; waiting for the printing returns when it
// is over, and the register prints the run's end.
TEST_F(RegisterPaper, WaitForPrintingWaitsOutATestPass)
{
    // Sets the length of one pass to 300 ms in the store, so the elapsed-time bounds below are
    // known.
    setState(QStringLiteral("printer.testPassMs"), 300);
    driver->SetRunningPeriod(0);
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(driver->Test(), 0);
    // The 5000 ms timeout bounds the wait. The elapsed time must be at least the 300 ms pass and
    // under 4000 ms, which shows the wait ended with the pass and did not run out the timeout.
    driver->SetConnectionTimeout(5000);
    ASSERT_EQ(driver->WaitForPrinting(), 0);
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_LT(timer.elapsed(), 4000);
    EXPECT_EQ(print(QStringLiteral("дальше")), 0);
    // Ending on its own, the run prints "ЗАВЕРШЕН" where an interrupted run prints "ПРЕРВАН".
    EXPECT_THAT(printed(), ElementsAre(QStringLiteral("ТЕСТОВЫЙ ПРОГОН"), QStringLiteral("ТЕСТОВЫЙ ПРОГОН ЗАВЕРШЕН"),
                                       QStringLiteral("дальше")));
}

TEST_F(RegisterPaper, FeedsAndCuts)
{
    driver->SetUseReceiptRibbon(true);
    driver->SetUseJournalRibbon(false);
    driver->SetUseSlipDocument(false);
    driver->SetStringQuantity(15);
    ASSERT_EQ(driver->FeedDocument(), 0);
    // SetCutType(false) gives a full cut and true gives a partial one, as the expected tape order
    // shows.
    driver->SetCutType(false);
    ASSERT_EQ(driver->CutCheck(), 0);
    driver->SetCutType(true);
    ASSERT_EQ(driver->CutCheck(), 0);
    EXPECT_THAT(printed(), ElementsAre(QStringLiteral("<feed 15>"), QStringLiteral("<cut full>"), QStringLiteral("<cut partial>")));

    // A feed is refused with no lines, with 256 lines, or with no station chosen; all three answer
    // kBadParameter.
    struct Case {
        const char *what;
        int lines;
        bool receipt, journal, slip;
    } const refusals[] = {
        {"no lines", 0, true, false, false},
        {"past 255 lines", 256, true, false, false},
        {"no station", 5, false, false, false},
    };
    for (const Case &c : refusals) {
        driver->SetStringQuantity(c.lines);
        driver->SetUseReceiptRibbon(c.receipt);
        driver->SetUseJournalRibbon(c.journal);
        driver->SetUseSlipDocument(c.slip);
        EXPECT_EQ(driver->FeedDocument(), kBadParameter) << c.what;
    }
    // A refused feed leaves nothing on the tape.
    EXPECT_TRUE(printed().isEmpty());

    setState(QStringLiteral("param.35"), false); // a model without a cutter
    // With the cutter flag off, CutCheck answers kNotSupported instead of printing a cut.
    EXPECT_EQ(driver->CutCheck(), kNotSupported);
}

TEST_F(RegisterPaper, TitlesCountTheirThroughNumber)
{
    // Both titles use document number 7, yet OpenDocumentNumber goes 1, then 2, so the through
    // number counts titles independently of the given number.
    for (int expected : {1, 2}) {
        driver->SetDocumentName(QStringLiteral("Накладная"));
        driver->SetDocumentNumber(7);
        ASSERT_EQ(driver->PrintDocumentTitle(), 0);
        EXPECT_EQ(driver->OpenDocumentNumber(), expected);
    }
    const QStringList lines = printed();
    // Each title prints two lines: the centred name, then a line that starts with the given number
    // 7 and ends with the through number. The second title's last line therefore ends in "№ 2".
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].trimmed(), QStringLiteral("Накладная"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("ДОКУМЕНТ № 7"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("№ 2"))) << lines[3].toStdString();
}

// The cliché is the receipt head (rows 11..14 of the text table), the advertising text rows 1..10;
// the end of a document prints the advertising text only in mode 1.
TEST_F(RegisterPaper, ClicheTrailerAndDocumentEnd)
{
    // The model's text table has two non-empty cliché rows, so exactly two lines are printed.
    ASSERT_EQ(driver->PrintCliche(), 0);
    QStringList lines = printed();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].trimmed(), QStringLiteral("ООО \"ТАРВЕЛ\""));
    EXPECT_EQ(lines[1].trimmed(), QStringLiteral("г. Москва"));

    ASSERT_EQ(driver->PrintTrailer(), 0);
    lines = printed();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].trimmed(), QStringLiteral("СПАСИБО ЗА ПОКУПКУ!"));

    // Mode 1 prints the advertising text, then feeds 3 lines and makes a full cut.
    driver->SetFinishDocumentMode(1);
    ASSERT_EQ(driver->FinishDocument(), 0);
    lines = printed();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].trimmed(), QStringLiteral("СПАСИБО ЗА ПОКУПКУ!"));
    EXPECT_EQ(lines.mid(1), (QStringList{QStringLiteral("<feed 3>"), QStringLiteral("<cut full>")}));

    // Mode 0 skips the advertising text but still feeds 3 lines and cuts.
    driver->SetFinishDocumentMode(0);
    ASSERT_EQ(driver->FinishDocument(), 0);
    EXPECT_EQ(printed(), (QStringList{QStringLiteral("<feed 3>"), QStringLiteral("<cut full>")}));
}

TEST_F(RegisterPaper, AttributesByNumber)
{
    driver->SetAttributeNumber(12);
    // The CRLF splits the value into two printed lines. Only the first carries the "12:" prefix;
    // the second is printed exactly as given.
    driver->SetAttributeValue(QStringLiteral("первая\r\nвторая"));
    ASSERT_EQ(driver->PrintAttribute(), 0);
    const QStringList lines = printed();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("12:")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("первая")));
    EXPECT_EQ(lines[1], QStringLiteral("вторая"));

    // Attribute numbers -1 and 256 are both refused with kBadParameter.
    for (int number : {-1, 256}) {
        driver->SetAttributeNumber(number);
        EXPECT_EQ(driver->PrintAttribute(), kBadParameter) << number;
    }
}

TEST_F(RegisterPaper, NonfiscalDocumentOpensOnceAndEndsWithTheTrailer)
{
    // Closing with nothing open and opening a second time are both refused with kWrongOperation.
    EXPECT_EQ(driver->CloseNonFiscalDocument(), kWrongOperation) << "none open";
    ASSERT_EQ(driver->OpenNonfiscalDocument(), 0);
    EXPECT_EQ(driver->OpenNonfiscalDocument(), kWrongOperation) << "already open";
    ASSERT_EQ(print(QStringLiteral("текст")), 0);
    ASSERT_EQ(driver->CloseNonFiscalDocument(), 0);
    // Closing prints the advertising text, a 3-line feed and a full cut after the document's own
    // text, the same ending as FinishDocument in mode 1.
    const QStringList lines = printed();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("текст"));
    EXPECT_EQ(lines[1].trimmed(), QStringLiteral("СПАСИБО ЗА ПОКУПКУ!"));
    EXPECT_EQ(lines.mid(2), (QStringList{QStringLiteral("<feed 3>"), QStringLiteral("<cut full>")}));

    // With the non-fiscal document already closed, this refusal comes only from the receipt mode
    // written into the store, and it answers kReceiptOpen rather than kWrongOperation.
    setState(QStringLiteral("ecr.mode"), 8); // a receipt is open
    EXPECT_EQ(driver->OpenNonfiscalDocument(), kReceiptOpen);
}

TEST_F(RegisterPaper, JournalPrintsWhatWasPrintedSinceItWasCleared)
{
    // Operation 1 clears the journal, so it holds only what is printed after this call.
    driver->SetOperationType(1);
    ASSERT_EQ(driver->JournalOperation(), 0);
    ASSERT_EQ(print(QStringLiteral("строка журнала")), 0);
    // Drains the tape so the next printed() call holds only what the journal print adds.
    printed();
    driver->SetOperationType(0);
    ASSERT_EQ(driver->JournalOperation(), 0);
    // Operation 0 prints the journal: a header line, then every line recorded since the clear.
    EXPECT_THAT(printed(), ElementsAre(QStringLiteral("КОНТРОЛЬНАЯ ЛЕНТА"), QStringLiteral("строка журнала")));
    driver->SetOperationType(2);
    // Operation type 2 is refused with kBadParameter.
    EXPECT_EQ(driver->JournalOperation(), kBadParameter);
}

// "&#N;" is the register's byte N; a number past 255 or a broken escape stays as typed.
TEST_F(RegisterPaper, ByteEscapesInPrintedText)
{
    // The expected tape shows &#192; as the register's character for byte 192 and &#65; as a Latin
    // A. &#256; is past 255 and &#6 has no semicolon, so both stay as typed.
    ASSERT_EQ(print(QStringLiteral("&#192;&#65;&#256;&#6")), 0);
    EXPECT_THAT(printed(), ElementsAre(QStringLiteral("АA&#256;&#6")));
}
