// The dump page and its viewer: a download on the worker compared with the firmware image, the
// buttons held off until the worker has ended (also after "Прервать"), the page closed during a
// download, the block-by-block buttons, and the viewer's table, save and comparison.
#include "emulator/engine/Firmware.h"
#include "testbench/pages/service/fmuDump.h"
#include "testbench/pages/service/fmuReadDump.h"
#include "driver/transports/Transport.h"
#include "testbench/shell/untPageDialogs.h"
#include "testbench/shell/untPageKit.h"
#include "tests/support/EmulatorProcess.h"
#include "tests/testbench/PageOnRegister.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Upper bound for every wait loop, so a stalled download fails the test instead of hanging it.
constexpr int kWatchdogMs = 60000;
constexpr int kProgramMemory = 6;

// SetUp swaps the open-file question for one answering OpenFileName and keeps the previous
// handler, which TearDown restores.
class DumpPage : public PageOnRegister {
protected:
    void SetUp() override
    {
        PageOnRegister::SetUp();
        // The temporary directory must exist, because every written or saved file is placed in it.
        ASSERT_TRUE(files.isValid());
        FPreviousOpen = SetOpenFileQuestion([this](QWidget *, const QString &, const QString &) { return OpenFileName; });
    }
    void TearDown() override
    {
        SetOpenFileQuestion(FPreviousOpen);
        PageOnRegister::TearDown();
    }
    QByteArray RunningImage()
    {
        QByteArray image;
        // The running image is read inside an engine transaction, so the expected bytes are the
        // ones the emulator serves.
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { image = emu::firmware::runningImage(s, engine->profile()); }));
        return image;
    }
    static void SelectDevice(TfmReadDump &page, int code) { SelectItemByCode(page.cbDeviceCode, code); }
    // AwaitEnd polls with qWait so queued worker signals are processed. It returns false if the
    // download is still running when the watchdog expires.
    static bool AwaitEnd(TfmReadDump &page)
    {
        QElapsedTimer watchdog;
        watchdog.start();
        while (page.Downloading() && watchdog.elapsed() < kWatchdogMs)
            QTest::qWait(10);
        return !page.Downloading();
    }
    QByteArray ReadFile(const QString &name)
    {
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return f.readAll();
    }
    // WriteFile puts the bytes in the temporary directory and returns the path, for use as
    // OpenFileName.
    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QTemporaryDir files;
    QString OpenFileName;

private:
    TOpenFileQuestion FPreviousOpen;
};

TEST_F(DumpPage, ADownloadedProgramMemoryIsTheFirmwareImageAndSavesAsIt)
{
    TfmReadDump page;
    SelectDevice(page, kProgramMemory);
    ButtonOf(&page, "btnDownload")->click();
    ASSERT_TRUE(AwaitEnd(page));
    const QByteArray image = RunningImage();
    EXPECT_EQ(page.Dump(), image);
    EXPECT_TRUE(boxes.Boxes.empty());
    // Once the download ends, every button except Stop is enabled again.
    for (QPushButton *b : page.findChildren<QPushButton *>())
        EXPECT_EQ(b->isEnabled(), b != page.btnStop) << b->objectName().toStdString();

    // Saving to a path in the temporary directory must write exactly the downloaded image.
    SaveFileName = files.filePath(QStringLiteral("page.bin"));
    ButtonOf(&page, "btnSave")->click();
    EXPECT_EQ(ReadFile(SaveFileName), image);

    // The viewer compares with a reference file and saves the same bytes.
    TfmDump viewer(page.Dump(), {kProgramMemory, QStringLiteral("Память программ")});
    OpenFileName = WriteFile(QStringLiteral("reference.bin"), image);
    viewer.CompareClick();
    // A file one byte longer than the image must be reported as a mismatch, so the comparison
    // covers length as well as content.
    OpenFileName = WriteFile(QStringLiteral("longer.bin"), image + '\0');
    viewer.CompareClick();
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Прошивка совпадает с эталонной."));
    EXPECT_EQ(boxes.Boxes[1].Text, QStringLiteral("Прошивка не совпадает с эталонной."));
    SaveFileName = files.filePath(QStringLiteral("viewer.bin"));
    viewer.SaveClick();
    EXPECT_EQ(ReadFile(SaveFileName), image);

    // A new download empties the dump first.
    SelectDevice(page, 3);
    ButtonOf(&page, "btnDownload")->click();
    ASSERT_TRUE(AwaitEnd(page));
    EXPECT_EQ(page.Dump().size(), 6);
}

TEST_F(DumpPage, TheViewerShowsSixteenBytesARowAndAtLeastOneRow)
{
    QByteArray twenty;
    // Twenty bytes, F0 to FF and then F0 to F3, fill one full row and four cells of the second.
    for (int i = 0; i < 20; ++i)
        twenty += char(0xF0 + i % 16);
    TfmDump viewer(twenty, {});
    // There are 17 columns: the address plus 16 bytes. Row 1 starts at offset 16 (000010), byte 19
    // (F3) is its column 4, and column 5 stays empty.
    ASSERT_EQ(viewer.Grid->rowCount(), 2);
    ASSERT_EQ(viewer.Grid->columnCount(), 17);
    EXPECT_EQ(viewer.Grid->item(1, 0)->text(), QStringLiteral("000010"));
    EXPECT_EQ(viewer.Grid->item(0, 1)->text(), QStringLiteral("F0"));
    EXPECT_EQ(viewer.Grid->item(1, 4)->text(), QStringLiteral("F3"));
    EXPECT_EQ(viewer.Grid->item(1, 5)->text(), QString());
    EXPECT_EQ(viewer.Grid->horizontalHeaderItem(16)->text(), QStringLiteral("0F"));
    // An empty dump still gets one row, whose byte cells are empty.
    TfmDump empty(QByteArray(), {});
    EXPECT_EQ(empty.Grid->rowCount(), 1);
    EXPECT_EQ(empty.Grid->item(0, 1)->text(), QString());
}

TEST_F(DumpPage, BlockByBlockButtonsShowTheCountAndTheBytes)
{
    TfmReadDump page;
    SelectDevice(page, 3);
    // Device 3 reports one block of six bytes. A second GetData past the last block fails and
    // clears the block number.
    ButtonOf(&page, "btnDampRequest")->click();
    EXPECT_EQ(page.edtBlockCount->text(), QStringLiteral("1"));
    ButtonOf(&page, "btnGetData")->click();
    EXPECT_EQ(page.edtBlockNumber->text(), QStringLiteral("1"));
    EXPECT_EQ(page.memData->toPlainText().split(QLatin1Char(' '), Qt::SkipEmptyParts).size(), 6);
    ButtonOf(&page, "btnGetData")->click();
    EXPECT_NE(Driver()->ResultCode(), 0);
    EXPECT_EQ(page.edtBlockNumber->text(), QString());
    page.cbDeviceCode->setCurrentIndex(-1);
    SelectDevice(page, 0x86);
    ButtonOf(&page, "btnInterruptDataStream")->click();
    EXPECT_EQ(Driver()->ResultCode(), 0);
}

// A register whose every answer takes a while: the download is slow enough to be stopped.
class SlowDumpPage : public DumpPage {
protected:
    // The emulator runs as its own process over TCP with a 15 ms delay per answer, and the driver
    // factory points new drivers at its port. FreeDriver is called after the factory is set, so
    // the driver used next is one that connects to this emulator.
    void SetUp() override
    {
        DumpPage::SetUp();
        EmulatorProcess::Options o;
        o.tcp = true;
        o.delayMs = 15;
        emulator = std::make_unique<EmulatorProcess>(o);
        QString error;
        ASSERT_TRUE(emulator->start(&error)) << error.toStdString();
        const quint16 port = emulator->tcpPort();
        SetDriverFactory([port] {
            auto d = std::make_shared<TDriver>();
            d->SetConnectionType(zelmar::kConnectionTcp);
            d->SetIPAddress(QStringLiteral("127.0.0.1"));
            d->SetUseIPAddress(true);
            d->SetTCPPort(port);
            d->SetTimeout(5000);
            d->SetPassword(30);
            return d;
        });
        FreeDriver();
    }
    std::unique_ptr<EmulatorProcess> emulator;
};

TEST_F(SlowDumpPage, AfterAStopTheButtonsComeBackOnlyWhenTheWorkerHasEnded)
{
    TfmReadDump page;
    SelectDevice(page, kProgramMemory);
    ButtonOf(&page, "btnDownload")->click();
    QElapsedTimer watchdog;
    watchdog.start();
    // The test waits until three blocks have arrived so that Stop interrupts a download that is
    // really in progress.
    while (page.ReceivedBlocks() < 3 && watchdog.elapsed() < kWatchdogMs)
        QTest::qWait(5);
    ASSERT_TRUE(page.Downloading());
    ButtonOf(&page, "btnStop")->click();
    // Until the worker has ended, no button of the page can start anything.
    while (page.Downloading()) {
        // Every button, Stop included, must stay disabled until Downloading turns false.
        for (QPushButton *b : page.findChildren<QPushButton *>())
            ASSERT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        QTest::qWait(1);
    }
    for (QPushButton *b : page.findChildren<QPushButton *>())
        EXPECT_EQ(b->isEnabled(), b != page.btnStop) << b->objectName().toStdString();
    const int received = page.ReceivedBlocks();
    EXPECT_GT(received, 0);
    // At 128 bytes per block, the received blocks must cover less than the whole image. For
    // example, 5 blocks give 640 bytes.
    EXPECT_LT(received * 128, RunningImage().size());
    SaveFileName = files.filePath(QStringLiteral("partial.bin"));
    ButtonOf(&page, "btnSave")->click();
    // The saved file holds exactly the bytes of the received blocks, the image's prefix of
    // received * 128 bytes.
    EXPECT_EQ(ReadFile(SaveFileName), RunningImage().left(received * 128)) << "exactly the blocks received";
}

TEST_F(SlowDumpPage, ClosingThePageDuringADownloadReturnsPromptly)
{
    auto page = std::make_unique<TfmReadDump>();
    SelectDevice(*page, kProgramMemory);
    ButtonOf(page.get(), "btnDownload")->click();
    QElapsedTimer watchdog;
    watchdog.start();
    while (page->ReceivedBlocks() < 1 && watchdog.elapsed() < kWatchdogMs)
        QTest::qWait(5);
    // The watchdog is restarted so it times only the destruction, which must finish within 10
    // seconds even though every answer is delayed.
    watchdog.restart();
    page.reset();
    EXPECT_LT(watchdog.elapsed(), 10000);
    QTest::qWait(50); // a completion queued for the gone page must not run
}

} // namespace
