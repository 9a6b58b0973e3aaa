// The connection pages of the group "Прочее" ("Связь", "Проверка связи", "Поиск устройства",
// "ЛУ") through their widgets, offscreen, on the bench's shared driver object.
#include "common/NotifyThread.h"
#include "common/ui/CompName.h"
#include "common/ui/untUtilControls.h"
#include "driver/core/ResultCodes.h"
#include "driver/protocol/Frame.h"
#include "driver/settings/DriverSettings.h"
#include "driver/transports/Transport.h"
#include "driver/wrapper/untDriver.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/store/Store.h"
#include "testbench/pages/status/fmuConnection.h"
#include "testbench/pages/status/fmuConnectionTest.h"
#include "testbench/pages/status/fmuFindDevice.h"
#include "testbench/pages/status/fmuLogicDevice.h"
#include "testbench/shell/untPageCatalogue.h"
#include "tests/support/EmulatorProcess.h"
#include "tests/support/VirtualRegister.h"
#include "tests/support/WaitUntil.h"
#include "tests/testbench/ShellTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <QThread>

#include <algorithm>
#include <functional>

using namespace zelmar;

namespace {

// The bench's driver object on a fresh built-in register of the test's own.
class ConnectionPages : public VirtualRegisterTest {
protected:
    // Every driver the bench makes uses the built-in register on this test's state file with
    // password 30. UseFactory installs the factory, then frees the current object, so no object
    // from an earlier factory stays in use.
    void SetUp() override
    {
        VirtualRegisterTest::SetUp();
        UseFactory([file = stateFile] {
            auto d = std::make_shared<TDriver>();
            d->SetConnectionType(kConnectionBuiltIn);
            d->SetEmulatorStateFile(file);
            d->SetPassword(30);
            return d;
        });
    }

    // The driver is freed and the factory removed before the Connection and LogicalDevices
    // settings groups are cleared, so nothing a page saved reaches the next test. Any message box
    // left over fails the test and shows the first box's text.
    void TearDown() override
    {
        FreeDriver();
        SetDriverFactory(nullptr);
        auto settings = openDriverSettings();
        settings->remove(QStringLiteral("Connection"));
        settings->remove(QStringLiteral("LogicalDevices"));
        settings->sync();
        EXPECT_TRUE(boxes.Boxes.empty()) << (boxes.Boxes.empty() ? "" : boxes.Boxes.front().Text.toStdString());
        VirtualRegisterTest::TearDown();
    }

    static void UseFactory(TDriverFactory Factory)
    {
        SetDriverFactory(std::move(Factory));
        FreeDriver();
    }

    // A page as the main window makes it: created, then initialised.
    template <class T> std::unique_ptr<T> MakeInitialized()
    {
        // Construction and Initialize are separate steps, done in the order the main window uses.
        auto page = std::make_unique<T>();
        page->Initialize();
        return page;
    }

    // Counts calls of Method over the whole call log; tests clear the log when they need a count
    // from a given point.
    int CallCount(const QString &Method) const
    {
        int n = 0;
        for (const emu::CallRecord &r : engine->callLog())
            n += r.method == Method ? 1 : 0;
        return n;
    }

    // Scans from the end, so with repeated calls the newest one is returned. An empty CallRecord
    // means Method was never called.
    emu::CallRecord LastCallOf(const QString &Method) const
    {
        const auto log = engine->callLog();
        for (qsizetype i = log.size() - 1; i >= 0; --i)
            if (log[i].method == Method)
                return log[i];
        return {};
    }

    void SetState(const QString &Key, const QVariant &Value)
    {
        // The write happens inside a store transaction, and the test fails if the transaction does
        // not succeed.
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { s.setValue(Key, Value); }));
    }

    TMessageRecorder boxes;
};

// The command code of the request last sent, from ECRInput ("02 LL LL CC CC ...").
int LastCommandSent(TDriver &Driver)
{
    // ECRInput is hex bytes separated by spaces, with the command code little-endian in bytes 3
    // and 4. For example, bytes 3 and 4 of "10" and "00" give 0x0010. The result is -1 when fewer
    // than five bytes were sent.
    const QStringList bytes = Driver.ECRInput().split(u' ');
    return bytes.size() >= 5 ? (bytes[3].toInt(nullptr, 16) | (bytes[4].toInt(nullptr, 16) << 8)) : -1;
}

// The loop's repetitions as the page shows them now. (The register's call log is read only
// when the loop has ended: it is not shared with a running worker.)
qint64 Repetitions(TfmConnectionTest &Page)
{
    // UpdateDisplay copies the loop's counters into the fields first, so the value read is current
    // and not the one from the last tick.
    Page.UpdateDisplay();
    return Page.edtRepCount->text().toLongLong();
}

QStringList MemoLines(const QPlainTextEdit *Memo)
{
    const QString text = Memo->toPlainText();
    // An empty memo gives an empty list, not the single empty string that split would return.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

} // namespace

// --- "Связь" ------------------------------------------------------------------------------

TEST_F(ConnectionPages, TheTcpPortFieldsFollowTheInterface)
{
    auto page = MakeInitialized<TfmConnection>();
    // There are five interfaces, with the first selected. The TCP port fields are enabled only for
    // "TCP socket", whose code is 128; the others use 0 to 3.
    ASSERT_EQ(page->cbPortNumber->count(), 5);
    EXPECT_EQ(page->cbPortNumber->currentIndex(), 0);
    const struct {
        const char *item;
        int code;
        bool tcp;
    } cases[] = {{"RS-232", 0, false}, {"Bluetooth", 1, false}, {"USB", 2, false}, {"WiFi", 3, false}, {"TCP socket", 128, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        page->cbPortNumber->setCurrentIndex(page->cbPortNumber->findText(QString::fromLatin1(c.item)));
        EXPECT_EQ(page->cbPortNumber->currentData().toInt(), c.code);
        EXPECT_EQ(page->seTCPPortCode->isEnabled(), c.tcp);
        EXPECT_EQ(page->lblTCPPortCode->isEnabled(), c.tcp);
        EXPECT_EQ(page->edtTCPPortReal->isEnabled(), c.tcp);
        EXPECT_EQ(page->lblTCPPortReal->isEnabled(), c.tcp);
    }
}

TEST_F(ConnectionPages, ShowingThePageFillsItFromTheDriver)
{
    auto page = MakeInitialized<TfmConnection>();
    // The COM list holds COM1 to COM256. Driver values reach the fields only when the page is
    // shown, so every check follows show(); baud rate 2 appears as 9600.
    EXPECT_EQ(page->cbCOMNumber->count(), 256);
    EXPECT_EQ(page->cbCOMNumber->itemText(255), QStringLiteral("COM256"));
    TDriver &d = *Driver();
    d.SetTimeout(1234);
    d.SetBaudRate(2);
    d.SetComNumber(5);
    d.SetTCPPort(28720);
    d.SetConnectionTimeout(4321);
    page->show();
    EXPECT_EQ(page->seTimeout->value(), 1234);
    EXPECT_EQ(page->cbBaudRate->currentText(), QStringLiteral("9600"));
    EXPECT_EQ(page->cbCOMNumber->currentText(), QStringLiteral("COM5"));
    EXPECT_EQ(page->edtTCPPortReal->text(), QStringLiteral("28720"));
    EXPECT_EQ(page->seTCPPortCode->value(), 0x70);
    EXPECT_EQ(page->seConnectionTimeout->value(), 4321);
    page->hide();

    // Values out of range select nothing.
    d.SetBaudRate(12);
    d.SetComNumber(0);
    // Showing the page again reads the driver once more. Baud rate 12 and COM number 0 are outside
    // the lists, so nothing is selected.
    page->show();
    EXPECT_EQ(page->cbBaudRate->currentIndex(), -1);
    EXPECT_EQ(page->cbCOMNumber->currentIndex(), -1);
    // chkConnected carries kTagNoSave.
    EXPECT_EQ(GetTag(page->chkConnected), kTagNoSave);
}

TEST_F(ConnectionPages, ConnectWritesTheParametersAndTheDecodedTcpPort)
{
    // The COM list index is zero-based while the driver's number is one-based, so index 2 sets
    // COM3. The baud index passes through unchanged, and the port code 0x70 must become the
    // driver's TCP port 28720.
    auto page = MakeInitialized<TfmConnection>();
    page->show();
    page->cbCOMNumber->setCurrentIndex(2);
    page->cbBaudRate->setCurrentIndex(4);
    page->seTimeout->setValue(777);
    page->seTCPPortCode->setValue(0x70);
    QTest::mouseClick(page->btnConnect, Qt::LeftButton);

    TDriver &d = *Driver();
    EXPECT_EQ(d.ComNumber(), 3);
    EXPECT_EQ(d.BaudRate(), 4);
    EXPECT_EQ(d.Timeout(), 777);
    EXPECT_EQ(d.TCPPort(), 28720);
    EXPECT_EQ(d.ResultCode(), 0);
    EXPECT_TRUE(page->chkConnected->isChecked());

    QTest::mouseClick(page->btnDisconnect, Qt::LeftButton);
    EXPECT_FALSE(d.Connected());
    EXPECT_FALSE(page->chkConnected->isChecked());

    // The box itself connects and disconnects.
    QTest::mouseClick(page->chkConnected, Qt::LeftButton);
    EXPECT_TRUE(d.Connected());
    EXPECT_TRUE(page->chkConnected->isChecked());
    QTest::mouseClick(page->chkConnected, Qt::LeftButton);
    EXPECT_FALSE(d.Connected());
    EXPECT_FALSE(page->chkConnected->isChecked());
}

TEST_F(ConnectionPages, TheBoxShowsAFailedConnectAsUnticked)
{
    // Connection type 42 is unsupported, so clicking the box fails with kConnectionTypeUnsupported
    // and the box stays unticked.
    auto page = MakeInitialized<TfmConnection>();
    Driver()->SetConnectionType(42);
    QTest::mouseClick(page->chkConnected, Qt::LeftButton);
    EXPECT_EQ(Driver()->ResultCode(), kConnectionTypeUnsupported);
    EXPECT_FALSE(page->chkConnected->isChecked());
}

TEST_F(ConnectionPages, ExchangeParametersGoToTheRegisterAndComeBack)
{
    // Set sends the page's values to the register, which records them: port number 128 for "TCP
    // socket", the baud index as is, and the TCP port decoded from its code. Get is then made for
    // the same port number and must restore every field that was overwritten in between.
    auto page = MakeInitialized<TfmConnection>();
    page->show();
    page->cbPortNumber->setCurrentIndex(page->cbPortNumber->findText(QStringLiteral("TCP socket")));
    page->seTimeout->setValue(250);
    page->cbBaudRate->setCurrentIndex(3);
    page->seTCPPortCode->setValue(0x70);
    QTest::mouseClick(page->btnSetExchangeParam, Qt::LeftButton);
    const emu::CallRecord set = LastCallOf(QStringLiteral("SetExchangeParam"));
    EXPECT_EQ(set.result, 0);
    EXPECT_EQ(set.inputs.value(QStringLiteral("PortNumber")).toInt(), 128);
    EXPECT_EQ(set.inputs.value(QStringLiteral("Timeout")).toInt(), 250);
    EXPECT_EQ(set.inputs.value(QStringLiteral("BaudRate")).toInt(), 3);
    EXPECT_EQ(set.inputs.value(QStringLiteral("TCPPort")).toInt(), 28720);

    page->seTimeout->setValue(1);
    page->cbBaudRate->setCurrentIndex(0);
    page->seTCPPortCode->setValue(0);
    QTest::mouseClick(page->btnGetExchangeParam, Qt::LeftButton);
    EXPECT_EQ(LastCallOf(QStringLiteral("GetExchangeParam")).inputs.value(QStringLiteral("PortNumber")).toInt(), 128);
    EXPECT_EQ(page->seTimeout->value(), 250);
    EXPECT_EQ(page->cbBaudRate->currentIndex(), 3);
    EXPECT_EQ(page->seTCPPortCode->value(), 0x70);
}

TEST_F(ConnectionPages, AFailedGetLeavesTheFieldsAsTheyWere)
{
    auto page = MakeInitialized<TfmConnection>();
    page->show();
    page->seTimeout->setValue(42);
    page->cbBaudRate->setCurrentIndex(5);
    page->seTCPPortCode->setValue(0x33);
    // With no link the Get fails, and every field must keep the value the user left in it.
    Driver()->SetConnectionType(42); // no link
    QTest::mouseClick(page->btnGetExchangeParam, Qt::LeftButton);
    EXPECT_EQ(Driver()->ResultCode(), kConnectionTypeUnsupported);
    EXPECT_EQ(page->seTimeout->value(), 42);
    EXPECT_EQ(page->cbBaudRate->currentIndex(), 5);
    EXPECT_EQ(page->seTCPPortCode->value(), 0x33);
}

TEST_F(ConnectionPages, TheWaitsUseTheConnectionTimeout)
{
    // Mode 8 keeps a receipt open. Waiting for connection and for printing therefore return 0,
    // while waiting for the receipt to close ends in kTimeout after the 150 ms connection timeout.
    // Each button must copy the page's timeout to the driver and query the register at least once.
    auto page = MakeInitialized<TfmConnection>();
    page->seConnectionTimeout->setValue(150);
    struct {
        QPushButton *button;
        int expected;
    } cases[] = {{page->btnWaitConnection, 0}, {page->btnWaitForPrinting, 0}, {page->btnWaitForCheckClose, kTimeout}};
    SetState(QStringLiteral("ecr.mode"), 8); // a receipt is open
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        engine->clearCallLog();
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(Driver()->ConnectionTimeout(), 150);
        EXPECT_EQ(Driver()->ResultCode(), c.expected);
        EXPECT_FALSE(engine->callLog().isEmpty()); // the register was asked
    }
}

// --- "Поиск устройства" -------------------------------------------------------------------

TEST_F(ConnectionPages, SearchWithNoRegisterSaysOnlyNotFound)
{
    // A 100 ms search timeout keeps the scan short, and the old memo text is replaced by the
    // single not-found line.
    auto page = MakeInitialized<TfmFindDevice>();
    Driver()->SetSearchTimeout(100);
    page->Memo->setPlainText(QStringLiteral("old text"));
    QTest::mouseClick(page->btnFindDevice, Qt::LeftButton);
    EXPECT_EQ(MemoLines(page->Memo), QStringList{QStringLiteral("Устройство не найдено.")});
    EXPECT_EQ(Driver()->ResultCode(), kDeviceNotFound);
}

TEST_F(ConnectionPages, SearchFindsARegisterOnASerialLine)
{
    // A serial emulator runs at 9600 baud, and the search must report the COM number the emulator
    // gives together with that speed.
    EmulatorProcess::Options o;
    o.serial = true;
    o.baud = 9600;
    EmulatorProcess emulator(o);
    QString error;
    ASSERT_TRUE(emulator.start(&error)) << error.toStdString();

    auto page = MakeInitialized<TfmFindDevice>();
    Driver()->SetSearchTimeout(200);
    QTest::mouseClick(page->btnFindDevice, Qt::LeftButton);
    EXPECT_EQ(MemoLines(page->Memo),
              (QStringList{QStringLiteral("Устройство найдено."),
                           QStringLiteral("Порт: COM%1, Скорость: 9600").arg(emulator.comNumber())}));
}

// --- "ЛУ" ---------------------------------------------------------------------------------

TEST_F(ConnectionPages, LogicalDevicesThroughThePage)
{
    // Adding a device assigns a positive number and raises the count to 1. The driver's LD COM
    // number is one more than the list index, so index 4 is COM5.
    auto page = MakeInitialized<TfmLogicDevice>();
    ASSERT_EQ(page->cbComNumber->count(), 256);
    page->edtLDName->setText(QStringLiteral("Касса"));
    page->cbComNumber->setCurrentIndex(4);
    page->cbBaudRate->setCurrentIndex(2);
    page->edtComputerName->setText(QStringLiteral("kassa-1"));
    page->seTimeout->setValue(700);
    QTest::mouseClick(page->btnAddLD, Qt::LeftButton);
    ASSERT_EQ(Driver()->ResultCode(), 0);
    const int number = page->seLDNumber->value();
    EXPECT_GT(number, 0);
    EXPECT_EQ(page->edtLDCount->text(), QStringLiteral("1"));
    EXPECT_EQ(Driver()->LDComNumber(), 5);

    // Change it through the page, read it back into cleared fields.
    page->edtLDName->setText(QStringLiteral("Касса 2"));
    page->cbBaudRate->setCurrentIndex(6);
    QTest::mouseClick(page->btnSetParamLD, Qt::LeftButton);
    ASSERT_EQ(Driver()->ResultCode(), 0);
    page->edtLDName->clear();
    page->cbComNumber->setCurrentIndex(0);
    page->cbBaudRate->setCurrentIndex(0);
    // Get fills the cleared fields: baud index 6 reads back as 115200, and the computer name and
    // timeout, untouched since the add, come back too.
    QTest::mouseClick(page->btnGetParamLD, Qt::LeftButton);
    EXPECT_EQ(page->edtLDName->text(), QStringLiteral("Касса 2"));
    EXPECT_EQ(page->cbComNumber->currentText(), QStringLiteral("COM5"));
    EXPECT_EQ(page->cbBaudRate->currentText(), QStringLiteral("115200"));
    EXPECT_EQ(page->edtComputerName->text(), QStringLiteral("kassa-1"));
    EXPECT_EQ(page->seTimeout->value(), 700);

    page->seLDIndex->setValue(0);
    page->seLDNumber->setValue(0);
    // Enumerating from index 0 must find the number of the only device again.
    QTest::mouseClick(page->btnEnumLD, Qt::LeftButton);
    EXPECT_EQ(page->seLDNumber->value(), number);

    // Making the device active copies its COM5 into the driver's own COM number.
    QTest::mouseClick(page->btnSetActiveLD, Qt::LeftButton);
    EXPECT_EQ(Driver()->ComNumber(), 5);
    page->seLDNumber->setValue(0);
    QTest::mouseClick(page->btnGetActiveLD, Qt::LeftButton);
    EXPECT_EQ(page->seLDNumber->value(), number);

    // After the delete, the count field shows 0 both from the delete itself and from an explicit
    // count. Asking for the active device then fails with kLDNotFound.
    QTest::mouseClick(page->btnDeleteLD, Qt::LeftButton);
    EXPECT_EQ(Driver()->ResultCode(), 0);
    EXPECT_EQ(page->edtLDCount->text(), QStringLiteral("0"));
    QTest::mouseClick(page->btnGetCountLD, Qt::LeftButton);
    EXPECT_EQ(page->edtLDCount->text(), QStringLiteral("0"));
    QTest::mouseClick(page->btnGetActiveLD, Qt::LeftButton);
    EXPECT_EQ(Driver()->ResultCode(), kLDNotFound);
}

TEST_F(ConnectionPages, OutOfRangeProfileValuesSelectNothing)
{
    auto page = MakeInitialized<TfmLogicDevice>();
    // COM 0 and baud 12 fall outside the lists, so after the count refresh neither list has a
    // selection.
    Driver()->SetLDComNumber(0);
    Driver()->SetLDBaudrate(12);
    QTest::mouseClick(page->btnGetCountLD, Qt::LeftButton);
    EXPECT_EQ(page->cbComNumber->currentIndex(), -1);
    EXPECT_EQ(page->cbBaudRate->currentIndex(), -1);
}

TEST_F(ConnectionPages, TheComputerBrowserFillsTheName)
{
    auto page = MakeInitialized<TfmLogicDevice>();
    QString title;
    // The browse dialog is modal, so the zero-delay timer queued before the click runs inside its
    // event loop. It reads the title, sets a name and accepts, and the page must copy that name.
    QTimer::singleShot(0, [&title] {
        auto *dialog = qobject_cast<TfmCompName *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        title = dialog->windowTitle();
        dialog->SetComputerName(QStringLiteral("kassa-9"));
        dialog->accept();
    });
    QTest::mouseClick(page->btnBrowseComputer, Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral("Укажите имя компьютера"));
    EXPECT_EQ(page->edtComputerName->text(), QStringLiteral("kassa-9"));
}

// --- "Проверка связи" ---------------------------------------------------------------------

TEST(ConnectionTestFigures, SixtyFourBitCountsAndNoDivisionByZero)
{
    // 3,000,000 commands in 1 ms must give 3,000,000,000 per second, beyond 32 bits. A zero time
    // or count gives 0 rather than a division. Milliseconds per command truncates, so 1999 over
    // 1000 gives 1, and the error percent of 1 in 3 is 100/3.
    EXPECT_EQ(CommandsPerSecond(3'000'000, 1), 3'000'000'000LL);
    EXPECT_EQ(CommandsPerSecond(3'000'000'000LL, 1000), 3'000'000'000LL);
    EXPECT_EQ(CommandsPerSecond(5, 0), 0);
    EXPECT_EQ(MillisecondsPerCommand(1000, 0), 0);
    EXPECT_EQ(MillisecondsPerCommand(1999, 1000), 1);
    EXPECT_DOUBLE_EQ(ErrorPercent(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(ErrorPercent(1, 3), 100.0 / 3.0);
}

TEST_F(ConnectionPages, ATickBeforeTheFirstPassShowsZero)
{
    // Before any pass every counter shows 0 and the error rate shows two decimals.
    TfmConnectionTest page;
    page.UpdateDisplay();
    for (QLineEdit *field : {page.edtRepCount, page.edtErrCount, page.edtSpeed, page.edtTestTime, page.edtCommandTime})
        EXPECT_EQ(field->text(), QStringLiteral("0")) << field->objectName().toStdString();
    EXPECT_EQ(page.edtErrRate->text(), QStringLiteral("0.00"));
}

TEST_F(ConnectionPages, StopOnErrorEndsTheLoopAndDisconnects)
{
    // Password 777 makes each status query fail. With short request and stop-on-error ticked, the
    // loop ends on a failure, disconnects and re-enables its controls. Every repetition is an
    // error, and each reached the register as GetShortECRStatus.
    TfmConnectionTest page;
    Driver()->SetPassword(777); // every status query fails
    page.chkShortRequest->setChecked(true);
    page.chkStopOnError->setChecked(true);
    QTest::mouseClick(page.btnStart, Qt::LeftButton);
    EXPECT_TRUE(page.btnStop->isEnabled());
    EXPECT_FALSE(page.btnStart->isEnabled());
    EXPECT_FALSE(page.chkFNConnection->isEnabled());
    EXPECT_FALSE(page.chkStopOnError->isEnabled());
    // Starting with short request ticked sets status command 1 on the driver.
    EXPECT_EQ(Driver()->StatusCommand(), 1);

    ASSERT_TRUE(WaitUntil([&] { return page.btnStart->isEnabled(); }));
    EXPECT_FALSE(page.btnStop->isEnabled());
    EXPECT_TRUE(page.chkFNConnection->isEnabled());
    EXPECT_TRUE(page.chkStopOnError->isEnabled());
    EXPECT_FALSE(Driver()->Connected());
    const qint64 repetitions = page.edtRepCount->text().toLongLong();
    EXPECT_GE(repetitions, 1);
    EXPECT_EQ(page.edtErrCount->text().toLongLong(), repetitions);
    EXPECT_EQ(page.edtErrRate->text(), QStringLiteral("100.00"));
    EXPECT_EQ(CallCount(QStringLiteral("GetShortECRStatus")), repetitions);
}

TEST_F(ConnectionPages, TheLoopAsksWhatTheBoxesSay)
{
    // Each pair of boxes picks one query. FN connection gives FNGetStatus with status command 2,
    // short request gives GetShortECRStatus with 1, and neither gives GetDeviceMetrics with 2. The
    // log, cleared per case, must hold only that method.
    const struct {
        bool fn, shortRequest;
        const char *method;
        int statusCommand;
    } cases[] = {
        {true, false, "FNGetStatus", 2},
        {false, true, "GetShortECRStatus", 1},
        {false, false, "GetDeviceMetrics", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.method);
        engine->clearCallLog();
        TfmConnectionTest page;
        page.chkFNConnection->setChecked(c.fn);
        page.chkShortRequest->setChecked(c.shortRequest);
        QTest::mouseClick(page.btnStart, Qt::LeftButton);
        EXPECT_EQ(Driver()->CheckFMConnection(), c.fn);
        EXPECT_EQ(Driver()->StatusCommand(), c.statusCommand);
        // Stop is pressed after at least three passes, and the log is read only once Start is
        // enabled again, when the worker has ended.
        ASSERT_TRUE(WaitUntil([&] { return Repetitions(page) >= 3; }));
        QTest::mouseClick(page.btnStop, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return page.btnStart->isEnabled(); }));
        EXPECT_EQ(engine->callLog().size(), CallCount(QString::fromLatin1(c.method)));
        EXPECT_GE(page.edtRepCount->text().toLongLong(), 3);
    }
}

TEST_F(ConnectionPages, TheShortRequestBoxTakesEffectWhileRunning)
{
    // Ticking short request mid-run switches the query from the next pass on. At least two long
    // queries come before the first short one, and no long query follows it.
    TfmConnectionTest page;
    QTest::mouseClick(page.btnStart, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return Repetitions(page) >= 2; }));
    QTest::mouseClick(page.chkShortRequest, Qt::LeftButton);
    const qint64 switchedAt = Repetitions(page);
    ASSERT_TRUE(WaitUntil([&] { return Repetitions(page) >= switchedAt + 3; }));
    QTest::mouseClick(page.btnStop, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return page.btnStart->isEnabled(); }));
    // Long queries first, then short ones, and no long query after the first short one.
    const auto log = engine->callLog();
    const auto firstShort = std::find_if(log.begin(), log.end(), [](const emu::CallRecord &r) {
        return r.method == QStringLiteral("GetShortECRStatus");
    });
    ASSERT_NE(firstShort, log.end());
    EXPECT_GE(firstShort - log.begin(), 2);
    EXPECT_TRUE(std::all_of(firstShort, log.end(), [](const emu::CallRecord &r) {
        return r.method == QStringLiteral("GetShortECRStatus");
    }));
}

TEST_F(ConnectionPages, TheLoopSharesTheDriverWithThePageAndSurvivesItsRelease)
{
    // The loop and the Connection page share one driver object, and five Gets made meanwhile from
    // the interface thread must each succeed. After FreeDriver the loop keeps running, and each
    // pass leaves exactly one GetShortECRStatus in the log.
    TfmConnectionTest page;
    auto connection = MakeInitialized<TfmConnection>();
    page.chkShortRequest->setChecked(true);
    QTest::mouseClick(page.btnStart, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return Repetitions(page) >= 2; }));

    // Other operations on the same object meanwhile, from the user-interface thread.
    for (int i = 0; i < 5; ++i) {
        QTest::mouseClick(connection->btnGetExchangeParam, Qt::LeftButton);
        EXPECT_EQ(Driver()->ResultCode(), 0);
    }
    // The bench lets go of its driver object; the loop keeps using the one it started with.
    const qint64 before = Repetitions(page);
    FreeDriver();
    ASSERT_TRUE(WaitUntil([&] { return Repetitions(page) >= before + 3; }));
    QTest::mouseClick(page.btnStop, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return page.btnStart->isEnabled(); }));
    EXPECT_EQ(CallCount(QStringLiteral("GetShortECRStatus")), Repetitions(page));
    EXPECT_EQ(CallCount(QStringLiteral("GetExchangeParam")), 5);
}

TEST_F(ConnectionPages, DestroyingTheRunningPageStopsTheLoop)
{
    auto page = std::make_unique<TfmConnectionTest>();
    QTest::mouseClick(page->btnStart, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return Repetitions(*page) >= 1; }));
    page.reset(); // joins the worker; the completion never runs
    // The call count taken after destruction must not grow once pending events are processed.
    const int calls = int(engine->callLog().size());
    QApplication::processEvents();
    EXPECT_EQ(int(engine->callLog().size()), calls);
}

TEST_F(ConnectionPages, ThePrintTestPrintsAHundredLinesAndCuts)
{
    // The print test completes within the click: 100 PrintString calls with the fixed text, then a
    // cut as the last command sent, with CutType true. The time field must hold a number, and the
    // tape after the last one from before the test holds at least 100 items.
    TfmConnectionTest page;
    qint64 lastTape = 0;
    ASSERT_TRUE(engine->transact([&](emu::Store &s) { lastTape = emu::lastTapeId(s); }));
    QTest::mouseClick(page.btnConnectionTest, Qt::LeftButton);
    EXPECT_EQ(CallCount(QStringLiteral("PrintString")), 100);
    EXPECT_EQ(LastCallOf(QStringLiteral("PrintString")).inputs.value(QStringLiteral("StringForPrinting")).toString(),
              QStringLiteral("Строка для печати"));
    EXPECT_EQ(LastCommandSent(*Driver()), int(methodInfo(MethodId::CutCheck).code));
    EXPECT_TRUE(Driver()->CutType());
    bool isNumber = false;
    page.edtPrintTestTime->text().toLongLong(&isNumber);
    EXPECT_TRUE(isNumber);
    QList<emu::TapeItem> printed;
    ASSERT_TRUE(engine->transact([&](emu::Store &s) { printed = emu::tapeItems(s, lastTape); }));
    EXPECT_GE(printed.size(), 100);
}

TEST_F(ConnectionPages, APrintTestFailingOnTheThirdLineStillCuts)
{
    // The register's link drops on the third frame: the third line fails.
    EmulatorProcess::Options o;
    o.tcp = true;
    o.dropAfter = 2;
    EmulatorProcess emulator(o);
    QString error;
    ASSERT_TRUE(emulator.start(&error)) << error.toStdString();
    // The driver is switched to TCP on the emulator's port with a 5 s timeout. The failure on the
    // third line must not skip the cut, and a time is still shown. The tape is read from the
    // emulator's own state file.
    UseFactory([port = emulator.tcpPort()] {
        auto d = std::make_shared<TDriver>();
        d->SetConnectionType(kConnectionTcp);
        d->SetIPAddress(QStringLiteral("127.0.0.1"));
        d->SetUseIPAddress(true);
        d->SetTCPPort(port);
        d->SetTimeout(5000);
        return d;
    });

    TfmConnectionTest page;
    QTest::mouseClick(page.btnConnectionTest, Qt::LeftButton);
    EXPECT_EQ(LastCommandSent(*Driver()), int(methodInfo(MethodId::CutCheck).code));
    EXPECT_FALSE(page.edtPrintTestTime->text().isEmpty());

    // Two lines reached the paper.
    auto state = emu::Engine::shared(emulator.stateFile());
    QString tape;
    ASSERT_TRUE(state->transact([&](emu::Store &s) { tape = emu::tapeText(s); }));
    EXPECT_EQ(tape.count(QStringLiteral("Строка для печати")), 2) << tape.toStdString();
}

TEST(ConnectionPagesCatalogue, TheFourPagesAreInGroupOther)
{
    // Each factory builds a parentless page only to read its caption. The four captions must
    // appear in this relative order, and a missing one gives -1, which fails the comparison.
    const auto &groups = PageCatalogue();
    const auto other = std::find_if(groups.begin(), groups.end(), [](const TPageGroup &g) {
        return QString::fromUtf8(g.Name) == QStringLiteral("Прочее");
    });
    ASSERT_NE(other, groups.end());
    QStringList captions;
    for (TPageFactory factory : other->Pages) {
        std::unique_ptr<TPage> page(factory(nullptr));
        captions << page->windowTitle();
    }
    // In the group's tab order, whatever other pages stand between them.
    const QStringList ours = {QStringLiteral("Проверка связи"), QStringLiteral("ЛУ"), QStringLiteral("Поиск устройства"),
                              QStringLiteral("Связь")};
    qsizetype previous = -1;
    for (const QString &caption : ours) {
        const qsizetype at = captions.indexOf(caption);
        EXPECT_GT(at, previous) << caption.toStdString();
        previous = at;
    }
}
