// The pages of the group "Прочее" that work the register directly: raw commands, the extended
// service settings, the test loop, the presenter, the IBM printer status and CashCore texts.
#include "driver/transports/Transport.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/engine/Tables.h"
#include "emulator/engine/VendorCommands.h"
#include "testbench/pages/other/fmuCashCore.h"
#include "testbench/pages/other/fmuCommand.h"
#include "testbench/pages/other/fmuExtendedService.h"
#include "testbench/pages/other/fmuIBMPrinter.h"
#include "testbench/pages/other/fmuPresenter.h"
#include "testbench/pages/other/fmuTest.h"
#include "tests/support/WaitUntil.h"
#include "tests/testbench/PageOnRegister.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <functional>
#include <optional>

namespace {

// Searches the page's descendants for a push button with this object name. A missing button is a
// non-fatal failure that carries the name, and the caller then gets null.
QPushButton *ButtonNamed(QWidget *page, const char *name)
{
    auto *b = page->findChild<QPushButton *>(QString::fromLatin1(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// Reads the emulated register's store, its paper tape and its call log, so each test can check
// what a page click did to the register. A failed transaction is only a non-fatal failure, and the
// helper then returns an empty value.
class OtherPages : public PageOnRegister {
protected:
    // Always reads row 1 of the table, with the field decoded under the engine's current profile.
    QVariant Cell(int table, int field)
    {
        QVariant v;
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { v = emu::readCell(s, engine->profile(), table, 1, field); }));
        return v;
    }
    // Reads a raw store key, such as the board flags the extended service commands set.
    QVariant State(const char *key)
    {
        QVariant v;
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { v = s.value(QString::fromLatin1(key)); }));
        return v;
    }
    QString Tape()
    {
        QString t;
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { t = emu::tapeText(s); }));
        return t;
    }
    // Keeps only the raw frames, the TransferBytes input of each ExchangeBytes call, in log order.
    // So it shows exactly what the command page put on the wire.
    QStringList SentFrames()
    {
        QStringList frames;
        for (const emu::CallRecord &r : engine->callLog())
            if (r.method == QStringLiteral("ExchangeBytes"))
                frames << r.inputs.value(QStringLiteral("TransferBytes")).toString();
        return frames;
    }
};

// --- "Команда" --------------------------------------------------------------------------------

TEST(CommandFrames, OnlyHexadecimalPairsMakeAFrame)
{
    // A std::nullopt entry means the text is refused. Spaces around and between pairs and
    // lower-case digits are accepted, and pairs may also run together ("7001"). An odd digit count
    // ("7", "70 0"), a non-hex digit, a comma, a 0x prefix, or empty or blank text all fail.
    const struct {
        const char *text;
        std::optional<QByteArray> bytes;
    } cases[] = {
        {"70 01 1E 00 00 00", QByteArray::fromHex("70011E000000")},
        {"  fe eb  00 00 00 00 ", QByteArray::fromHex("FEEB00000000")},
        {"7001", QByteArray::fromHex("7001")},
        {"7", std::nullopt},
        {"70 0", std::nullopt},
        {"7G", std::nullopt},
        {"70,01", std::nullopt},
        {"0x13", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseHexFrame(QString::fromLatin1(c.text)), c.bytes) << c.text;
    // In 70 01 37 the third byte, 0x37 = 55, is the result that follows the two code bytes. A
    // two-byte answer carries no result.
    EXPECT_EQ(CarriedResult(QByteArray::fromHex("700137")), 55);
    EXPECT_EQ(CarriedResult(QByteArray::fromHex("7001")), std::nullopt);
}

TEST_F(OtherPages, TheSampleFrameGetsTheRegistersAnswer)
{
    TfmCommand page;
    // The page starts with a sample frame in its transmit field, so no text is set before the
    // click.
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnSend")), Qt::LeftButton);
    // No message box means the exchange succeeded.
    EXPECT_TRUE(boxes.Boxes.empty());
    // The short status request: its code, result 0, then its outputs.
    EXPECT_TRUE(page.edtRxData->text().startsWith(QStringLiteral("70 01 00 "))) << page.edtRxData->text().toStdString();
    // Exactly one frame is sent, and it is the sample text as typed.
    EXPECT_EQ(SentFrames(), QStringList{QStringLiteral("70 01 1E 00 00 00")});
}

TEST_F(OtherPages, AFrameThatIsNotHexIsRefusedBeforeSending)
{
    TfmCommand page;
    // The old answer is set first so that its clearing below proves each refusal empties the
    // answer field.
    page.edtRxData->setText(QStringLiteral("old answer"));
    for (const char *text : {"70 01 1X", "7", ""}) {
        page.edtTxData->setText(QString::fromLatin1(text));
        QTest::mouseClick(ButtonNamed(&page, "btnSend"), Qt::LeftButton);
    }
    // A refused text never reaches the driver: the call log stays empty.
    EXPECT_TRUE(engine->callLog().isEmpty());
    // One error box for each of the three refused texts.
    EXPECT_EQ(boxes.Boxes.size(), 3u);
    EXPECT_TRUE(page.edtRxData->text().isEmpty());
}

TEST_F(OtherPages, TheScanListsTheCommandsTheRegisterLacksAndNeverSends16)
{
    TfmCommand page;
    QTest::mouseClick(ButtonNamed(&page, "btnUnsupportedCommands"), Qt::LeftButton);
    const QStringList lines = Lines(page.memOut);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], QStringLiteral("Неподдерживаемые команды"));
    const QStringList frames = SentFrames();
    // The scan runs in order until the register stops answering: frame B2 is its restart
    // (RebootKKT), after which it is silent for the model's restart time.
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_EQ(frames.last(), QStringLiteral("B2"));
    // Codes 00 through B2 are 179 values; leaving out 16 gives 0xB2 = 178 frames.
    EXPECT_EQ(frames.size(), 0xB2); // 00..B2 without 16
    EXPECT_FALSE(frames.contains(QStringLiteral("16")));
    // Beep (0100h) and the short status are commands of the register.
    EXPECT_FALSE(lines.contains(QStringLiteral("00")));
    EXPECT_FALSE(lines.contains(QStringLiteral("70")));
    // The scan's frame 00 appears in the log as one Beep call.
    EXPECT_EQ(CallCount(QStringLiteral("Beep")), 1);
}

TEST_F(OtherPages, TheScanStopsAtALinkFailure)
{
    // The port comes from a server that is closed again at once, so the connection attempt is
    // refused. The 200 ms timeout keeps the failure quick.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    Driver()->SetConnectionType(zelmar::kConnectionTcp);
    Driver()->SetIPAddress(QStringLiteral("127.0.0.1"));
    Driver()->SetUseIPAddress(true);
    Driver()->SetTCPPort(port);
    Driver()->SetTimeout(200);
    TfmCommand page;
    QTest::mouseClick(ButtonNamed(&page, "btnUnsupportedCommands"), Qt::LeftButton);
    const QStringList lines = Lines(page.memOut);
    // Only the header and one error line: the scan gives up at the first failed exchange and does
    // not go on to the next code.
    ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Error: FFFFFF"))) << lines[1].toStdString();
}

TEST_F(OtherPages, PingReportsWhatTheRegisterGot)
{
    TfmCommand page;
    page.edtURL->setText(QStringLiteral("http://127.0.0.1/x"));
    QTest::mouseClick(ButtonNamed(&page, "btnPing"), Qt::LeftButton);
    EXPECT_EQ(Driver()->ResultCode(), 0);
    EXPECT_EQ(page.edtPingResult->text(), QStringLiteral("0"));
    EXPECT_FALSE(page.edtPingTime->text().isEmpty());
    EXPECT_EQ(lastCall().inputs.value(QStringLiteral("URL")).toString(), QStringLiteral("http://127.0.0.1/x"));

    // Both fields are cleared first, so the empty result below shows the failed ping wrote
    // nothing.
    page.edtPingResult->clear();
    page.edtURL->clear();
    QTest::mouseClick(ButtonNamed(&page, "btnPing"), Qt::LeftButton);
    // An empty URL is rejected by the register with result 0x33.
    EXPECT_EQ(Driver()->ResultCode(), 0x33);
    EXPECT_TRUE(page.edtPingResult->text().isEmpty());
}

// --- "Расширенное" ----------------------------------------------------------------------------

TEST(ExtendedServiceTexts, BoardVersionAndOSUStatus)
{
    // A two-byte answer holds no version. In the ten-byte answer, the text after the first two
    // bytes comes back with its surrounding spaces trimmed.
    EXPECT_EQ(BoardFirmwareVersion(QByteArray::fromHex("0102")), QString());
    EXPECT_EQ(BoardFirmwareVersion(QByteArray("\x01\x08 1.2.3  ", 10)), QStringLiteral("1.2.3"));
    EXPECT_EQ(BoardFirmwareVersion(QByteArray()), QString());
    // The known codes 0, 1 and 255 are shown in hex with their meaning. Any other code, such as 7,
    // is shown in decimal and marked unknown.
    EXPECT_EQ(OSUSupportText(0), QStringLiteral("0x00, ФН поддерживает ОСУ, режим ОСУ не активен"));
    EXPECT_EQ(OSUSupportText(1), QStringLiteral("0x01, ФН поддерживает ОСУ и ОСУ активна"));
    EXPECT_EQ(OSUSupportText(255), QStringLiteral("0xFF, ФН не поддерживает ОСУ"));
    EXPECT_EQ(OSUSupportText(7), QStringLiteral("7, Неизвестное значение"));
}

TEST_F(OtherPages, SubCommandsMoveTheBoardsState)
{
    TfmExtendedService page;
    QTest::mouseClick(ButtonNamed(&page, "btn100MbitOn"), Qt::LeftButton);
    EXPECT_EQ(State(emu::kFastEthernet), QVariant(true));
    // The 100 Mbit switch goes out as a raw FE 0E sub-command frame, and the board flag follows
    // it.
    EXPECT_EQ(SentFrames().last(), QStringLiteral("FE 0E 01 01 00 00"));
    QTest::mouseClick(ButtonNamed(&page, "btn100MbitOff"), Qt::LeftButton);
    EXPECT_EQ(State(emu::kFastEthernet), QVariant(false));
    QTest::mouseClick(ButtonNamed(&page, "btnFormatSD"), Qt::LeftButton);
    EXPECT_EQ(State(emu::kCardFormatCount).toInt(), 1);
    QTest::mouseClick(ButtonNamed(&page, "btnDFU"), Qt::LeftButton);
    EXPECT_EQ(State(emu::kBoardDfuRequested), QVariant(true));
    QTest::mouseClick(ButtonNamed(&page, "btnFwVersion"), Qt::LeftButton);
    // The board firmware version is taken from the register's answer.
    EXPECT_EQ(page.edtFwVersion->text(), QStringLiteral("04.10.22"));
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(OtherPages, ServiceWritesUseTheServicePasswordAndGiveTheOperatorsBack)
{
    TfmExtendedService page;
    const struct {
        const char *button;
        int field, value;
    } cases[] = {
        {"btnFNBugOn", 14, 1}, {"btnFNBugOff", 14, 0}, {"btnNarrowTape", 7, 1}, {"btnWideTape", 7, 0},
        {"btnFNTimeout2", 10, 2}, {"btnFNTimeout30", 10, 30}, {"btnLowSensor", 11, 50}, {"btnDefaultSensor", 11, 130},
    };
    // Each button writes one field of table 10, row 1. The write carries a password other than 30,
    // yet the driver's Password reads 30 again afterwards, so the page swaps the password only for
    // the call.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        QTest::mouseClick(ButtonNamed(&page, c.button), Qt::LeftButton);
        EXPECT_EQ(Cell(10, c.field).toInt(), c.value);
        EXPECT_EQ(lastCall().method, QStringLiteral("WriteTable"));
        EXPECT_NE(lastCall().inputs.value(QStringLiteral("Password")).toInt(), 30);
        EXPECT_EQ(Driver()->Password(), 30);
    }
    // The combo's index is written as the value itself: index 2 gives field 15 = 2.
    page.cbLogSettings->setCurrentIndex(2);
    QTest::mouseClick(ButtonNamed(&page, "btnWriteLogSettings"), Qt::LeftButton);
    EXPECT_EQ(Cell(10, 15).toInt(), 2);
    EXPECT_EQ(Driver()->Password(), 30);
}

TEST_F(OtherPages, ThePrintFormPresetsWriteTheirCellsInOrder)
{
    TfmExtendedService page;
    QTest::mouseClick(ButtonNamed(&page, "btnCompactForm"), Qt::LeftButton);
    EXPECT_EQ(Cell(1, 16).toInt(), 3);
    EXPECT_EQ(Cell(17, 56).toInt(), 6);
    // Compact preset, table 8: field 1 is 1, field 18 is 4, and the other 22 fields are 5.
    for (int field = 1; field <= 24; ++field)
        EXPECT_EQ(Cell(8, field).toInt(), field == 1 ? 1 : field == 18 ? 4 : 5) << field;
    QTest::mouseClick(ButtonNamed(&page, "btnClassicForm"), Qt::LeftButton);
    EXPECT_EQ(Cell(1, 29).toInt(), 4);
    // Classic preset, table 8: field 18 is 2, field 24 is 5, and the other 22 fields are 1.
    for (int field = 1; field <= 24; ++field)
        EXPECT_EQ(Cell(8, field).toInt(), field == 18 ? 2 : field == 24 ? 5 : 1) << field;
    // Both presets together make 56 WriteTable calls. Changing either list changes this total.
    EXPECT_EQ(CallCount(QStringLiteral("WriteTable")), 56);
}

TEST_F(OtherPages, AFailingPresetWriteStopsTheList)
{
    TfmExtendedService page;
    // With this password the very first write fails.
    Driver()->SetPassword(123456); // no operator has it
    QTest::mouseClick(ButtonNamed(&page, "btnCompactForm"), Qt::LeftButton);
    // The preset stops after that first failed write: one WriteTable and one GetFieldStruct, and
    // table 1 field 16 never takes the preset's 3.
    EXPECT_EQ(CallCount(QStringLiteral("WriteTable")), 1);
    EXPECT_EQ(CallCount(QStringLiteral("GetFieldStruct")), 1);
    EXPECT_NE(Cell(1, 16).toInt(), 3);
}

TEST_F(OtherPages, OSUSupportShowsTheStatusOrNothing)
{
    TfmExtendedService page;
    // Prefilled text, so the failure case below shows the field is cleared rather than left as it
    // was.
    page.edtOSUSupport->setText(QStringLiteral("old"));
    QTest::mouseClick(ButtonNamed(&page, "btnOSUSupport"), Qt::LeftButton);
    EXPECT_EQ(Driver()->ResultCode(), 0);
    // On success the field shows the same text that OSUSupportText gives for the driver's status.
    EXPECT_EQ(page.edtOSUSupport->text(), OSUSupportText(Driver()->FNOSUSupportStatus()));

    Driver()->Disconnect();
    Driver()->SetConnectionType(zelmar::kConnectionTcp);
    Driver()->SetIPAddress(QStringLiteral("127.0.0.1"));
    Driver()->SetUseIPAddress(true);
    // Port 1 on localhost refuses the connection, so the driver's result code is negative.
    Driver()->SetTCPPort(1);
    QTest::mouseClick(ButtonNamed(&page, "btnOSUSupport"), Qt::LeftButton);
    EXPECT_LT(Driver()->ResultCode(), 0);
    EXPECT_TRUE(page.edtOSUSupport->text().isEmpty());
}

// --- "Тест" -----------------------------------------------------------------------------------

TEST_F(OtherPages, TheTestLoopRunsItsPassesAndDisconnects)
{
    Register();
    TfmTest page;
    page.edtCount->setText(QStringLiteral("2"));
    QTest::mouseClick(page.btnStart, Qt::LeftButton);
    // The loop runs on a worker, so the test polls until Start comes back enabled; that only
    // happens once the run has ended.
    ASSERT_TRUE(WaitUntil([&] { return page.btnStart->isEnabled(); }));
    EXPECT_FALSE(page.btnStop->isEnabled());
    EXPECT_EQ(page.lblRepCount->text(), QStringLiteral("2"));
    for (const emu::CallRecord &r : engine->callLog())
        EXPECT_EQ(r.result, 0) << r.method.toStdString();
    // The loop uses only the driver's named methods and never sends raw frames.
    EXPECT_EQ(CallCount(QStringLiteral("ExchangeBytes")), 0);
    EXPECT_EQ(page.lblErrorCount->text(), QStringLiteral("0"));
    // Per pass: 10 PrintString, 1 CutCheck, 16 GetCashReg, and one OpenCheck and one CancelCheck.
    // Two passes give the counts checked here.
    EXPECT_EQ(CallCount(QStringLiteral("PrintString")), 20);
    EXPECT_EQ(CallCount(QStringLiteral("CutCheck")), 2);
    EXPECT_EQ(CallCount(QStringLiteral("GetCashReg")), 32);
    EXPECT_EQ(CallCount(QStringLiteral("OpenCheck")), 2);
    EXPECT_EQ(CallCount(QStringLiteral("CancelCheck")), 2);
    // When the loop finishes, the driver is left disconnected.
    EXPECT_FALSE(Driver()->Connected());
    EXPECT_TRUE(page.lblError->text().isEmpty());
}

TEST_F(OtherPages, ANonNumericPassCountStartsNothing)
{
    TfmTest page;
    // "abc" is not a number, 2147483648 is one past the largest 32-bit int, and "1 0" has an inner
    // space. Each one is refused with a box, and no pass starts.
    for (const char *text : {"abc", "2147483648", "1 0"}) {
        page.edtCount->setText(QString::fromLatin1(text));
        QTest::mouseClick(page.btnStart, Qt::LeftButton);
        EXPECT_FALSE(page.Running()) << text;
    }
    EXPECT_EQ(boxes.Boxes.size(), 3u);
    EXPECT_TRUE(engine->callLog().isEmpty());
}

TEST_F(OtherPages, StopOnErrorEndsTheTestAndShowsTheError)
{
    TfmTest page;
    // A count of 0 means run without end. Ending after a single pass therefore shows that the stop
    // on error fired.
    page.edtCount->setText(QStringLiteral("0"));
    page.chkStopOnError->setChecked(true);
    Driver()->SetPassword(123456); // the receipt cannot be opened
    QTest::mouseClick(page.btnStart, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return page.btnStart->isEnabled(); }));
    EXPECT_EQ(page.lblRepCount->text(), QStringLiteral("1"));
    EXPECT_EQ(CallCount(QStringLiteral("OpenCheck")), 1);
    // The loop stops right after OpenCheck fails, so no CancelCheck follows it.
    EXPECT_EQ(CallCount(QStringLiteral("CancelCheck")), 0);
    // The error label starts with the failing result code, 79.
    EXPECT_TRUE(page.lblError->text().startsWith(QStringLiteral("Ошибка: 79, "))) << page.lblError->text().toStdString();
}

TEST_F(OtherPages, AnEndlessTestStopsRestartsAndDiesWithItsPage)
{
    auto page = std::make_unique<TfmTest>();
    page->edtCount->setText(QStringLiteral("0"));
    QTest::mouseClick(page->btnStart, Qt::LeftButton);
    // While the loop runs, only Stop is usable; Start and the count field are locked.
    EXPECT_TRUE(page->btnStop->isEnabled());
    EXPECT_FALSE(page->btnStart->isEnabled());
    EXPECT_FALSE(page->edtCount->isEnabled());
    // Waiting for two cancels makes sure at least two passes finished before Stop is pressed.
    ASSERT_TRUE(WaitUntil([&] { return CallCount(QStringLiteral("CancelCheck")) >= 2; }));
    QTest::mouseClick(page->btnStop, Qt::LeftButton);
    // Stop is not instant, because the current pass ends first; hence the 10 s wait.
    ASSERT_TRUE(WaitUntil([&] { return page->btnStart->isEnabled(); }, 10000));
    EXPECT_GE(page->lblRepCount->text().toLongLong(), 2);
    // A stop between opening and cancelling leaves that receipt open: the next pass cancels it.
    EXPECT_LE(CallCount(QStringLiteral("OpenCheck")) - CallCount(QStringLiteral("CancelCheck")), 1);

    QTest::mouseClick(page->btnStart, Qt::LeftButton);
    ASSERT_TRUE(page->Running());
    QElapsedTimer timer;
    timer.start();
    page.reset(); // stops and joins the running worker
    // Destroying the page must end the endless run well within 10 s.
    EXPECT_LT(timer.elapsed(), 10000);
    const auto calls = engine->callLog().size();
    // Handling pending events afterwards adds no driver calls, so nothing the worker queued
    // outlives the page.
    QApplication::processEvents();
    EXPECT_EQ(engine->callLog().size(), calls);
}

TEST_F(OtherPages, TheTestLoopOutlivesTheBenchLettingGoOfItsDriver)
{
    TfmTest page;
    page.edtCount->setText(QStringLiteral("0"));
    QTest::mouseClick(page.btnStart, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return page.lblRepCount->text().toLongLong() >= 1; }));
    // The bench releases its driver while the loop is running.
    FreeDriver();
    const int cuts = CallCount(QStringLiteral("CutCheck"));
    // Two more cuts after the release show that the loop goes on making calls on its own.
    ASSERT_TRUE(WaitUntil([&] { return CallCount(QStringLiteral("CutCheck")) >= cuts + 2; }));
    QTest::mouseClick(page.btnStop, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return page.btnStart->isEnabled(); }, 10000));
}

// --- "Презентер", "Принтер IBM", "CashCore" ---------------------------------------------------

TEST_F(OtherPages, ThePresenterHandsOutWhatWasCut)
{
    TfmPresenter page;
    // Asks the register for the presenter state and returns the memo's two lines: paper at the
    // entry and paper at the exit.
    auto state = [&] {
        QTest::mouseClick(ButtonNamed(&page, "btnGetState"), Qt::LeftButton);
        return Lines(page.Memo);
    };
    const QString in = QStringLiteral("Бумага на входе в накопитель "), out = QStringLiteral("Бумага на выходе из накопителя ");
    EXPECT_EQ(state(), (QStringList{in + QStringLiteral("[нет]"), out + QStringLiteral("[нет]")}));
    // A cut with SetCutType(false) puts paper at the presenter's entry.
    Driver()->SetCutType(false);
    ASSERT_EQ(Driver()->CutCheck(), 0);
    EXPECT_EQ(state(), (QStringList{in + QStringLiteral("[да]"), out + QStringLiteral("[нет]")}));

    QTest::mouseClick(ButtonNamed(&page, "btnCloseScreen"), Qt::LeftButton);
    QTest::mouseClick(ButtonNamed(&page, "btnOutput"), Qt::LeftButton);
    // With the screen closed, output is refused with 0x72. The call still carries output type 0.
    EXPECT_EQ(Driver()->ResultCode(), 0x72);
    EXPECT_EQ(lastCall().inputs.value(QStringLiteral("ReceiptOutputType")).toInt(), 0);
    QTest::mouseClick(ButtonNamed(&page, "btnOpenScreen"), Qt::LeftButton);
    QTest::mouseClick(ButtonNamed(&page, "btnOutputAndHold"), Qt::LeftButton);
    // Output-and-hold sends type 2 and moves the receipt to the exit while the entry shows paper
    // too.
    EXPECT_EQ(lastCall().inputs.value(QStringLiteral("ReceiptOutputType")).toInt(), 2);
    EXPECT_EQ(state(), (QStringList{in + QStringLiteral("[да]"), out + QStringLiteral("[да]")}));
    QTest::mouseClick(ButtonNamed(&page, "btnOutput"), Qt::LeftButton);
    // A plain output then clears the entry, while the exit still reports paper.
    EXPECT_EQ(state(), (QStringList{in + QStringLiteral("[нет]"), out + QStringLiteral("[да]")}));
}

TEST(IBMStatusLines, BitsAreMarkedByTheirBytes)
{
    // 129 = 0x81 sets bits 0 and 7 of byte 1. The headers print the value in decimal and unpadded
    // hex with an h suffix, e.g. 7 = 0x7h.
    const int bytes[8] = {129, 0, 0, 7, 0, 12, 0, 0};
    const QStringList lines = IBMStatusBitsLines(bytes);
    EXPECT_EQ(lines[0], QString(37, QLatin1Char('-')));
    EXPECT_EQ(lines[1], QStringLiteral("Байт состояния 1: 129 = 0x81h"));
    EXPECT_EQ(lines[2], QStringLiteral("1.0 [x] Command complete"));
    EXPECT_EQ(lines[3], QStringLiteral("1.1 [ ] Cash receipt right home position"));
    EXPECT_EQ(lines[9], QStringLiteral("1.7 [x] Command reject"));
    EXPECT_EQ(lines.count(QStringLiteral("Байт состояния 4: 7 = 0x7h")), 1);
    const qsizetype sixth = lines.indexOf(QStringLiteral("Байт состояния 6: 12 = 0xCh"));
    ASSERT_GT(sixth, 0);
    // The line after byte 6's header is its note, not a bit list.
    EXPECT_EQ(lines[sixth + 1], QStringLiteral("    Contains the current line count"));
    EXPECT_EQ(lines.last(), QString(37, QLatin1Char('-')));
    // Byte 4 has no bits, byte 6 only its note: 6 bytes of 8 bits each.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^\\d\\.\\d \\["))).size(), 48);
}

TEST_F(OtherPages, TheLongIBMStatusTellsTheRegistersState)
{
    Register();
    // An open session is needed for the session flags and the session start date checked below.
    ASSERT_EQ(Driver()->OpenSession(), 0);
    TfmIBMPrinter page;
    QTest::mouseClick(ButtonNamed(&page, "btnLongStatus"), Qt::LeftButton);
    const QStringList lines = Lines(page.Memo);
    EXPECT_EQ(lines[0], QStringLiteral("30         Номер оператора"));
    EXPECT_TRUE(lines.contains(QStringLiteral("[x] Сериализована")));
    EXPECT_TRUE(lines.contains(QStringLiteral("[x] Фискализирована")));
    EXPECT_TRUE(lines.contains(QStringLiteral("[x] Смена открыта")));
    EXPECT_TRUE(lines.contains(QStringLiteral("[ ] 24 часа кончились")));
    const QString opened = lines.filter(QStringLiteral("Дата начала открытой смены")).value(0);
    // A zero date would mean the opened session's start date was not filled in.
    EXPECT_NE(opened.left(8), QStringLiteral("00.00.00")) << opened.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("1.0 [x] Command complete")));

    QTest::mouseClick(ButtonNamed(&page, "btnShortStatus"), Qt::LeftButton);
    const QStringList brief = Lines(page.Memo);
    // The short status uses a "label: value" layout, unlike the long one's column layout.
    EXPECT_EQ(brief[0], QStringLiteral("Номер оператора: 30"));
    EXPECT_TRUE(brief.contains(QStringLiteral("[x] Буфер печати пуст")));
    QTest::mouseClick(ButtonNamed(&page, "btnClear"), Qt::LeftButton);
    EXPECT_TRUE(Lines(page.Memo).isEmpty());
}

TEST_F(OtherPages, CashCoreShowsTheTextOrNothing)
{
    TfmCashCore page;
    QTest::mouseClick(ButtonNamed(&page, "btnReadErrorDescription"), Qt::LeftButton);
    // The default error code in the field gives the no-errors text.
    EXPECT_EQ(page.edtErrorDescription->text(), QStringLiteral("Ошибок нет"));
    page.edtErrorCode->setText(QStringLiteral("256"));
    QTest::mouseClick(ButtonNamed(&page, "btnReadErrorDescription"), Qt::LeftButton);
    // Code 256 is refused by the register with 0x33, and the description field stays empty.
    EXPECT_EQ(Driver()->ResultCode(), 0x33);
    EXPECT_TRUE(page.edtErrorDescription->text().isEmpty());
    const auto calls = engine->callLog().size();
    // This code is refused by the page before any call: the call log does not grow, and one box is
    // shown.
    page.edtErrorCode->setText(QStringLiteral("99999999999"));
    QTest::mouseClick(ButtonNamed(&page, "btnReadErrorDescription"), Qt::LeftButton);
    EXPECT_EQ(engine->callLog().size(), calls);
    EXPECT_EQ(boxes.Boxes.size(), 1u);
}

} // namespace
