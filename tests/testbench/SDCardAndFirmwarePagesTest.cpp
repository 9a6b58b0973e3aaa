// The memory card page (files written in blocks with the closing-block rules, a stop half-way,
// a file too short, formatting) and the firmware page (its checks and warnings, the update with
// its status shown until it ends) against the virtual register.
#include "driver/local/FirmwareUpdate.h"
#include "driver/transports/Transport.h"
#include "emulator/engine/Firmware.h"
#include "emulator/engine/MemoryCard.h"
#include "testbench/pages/service/fmuFirmwareUpdate.h"
#include "testbench/pages/service/fmuSDCard.h"
#include "testbench/shell/untPageDialogs.h"
#include "tests/support/EmulatorProcess.h"
#include "tests/testbench/PageOnRegister.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// This bounds the wait for the update's polling to end, so a stuck update fails the test instead
// of hanging it.
constexpr int kWatchdogMs = 60000;

class CardAndFirmwarePages : public PageOnRegister {
protected:
    void SetUp() override
    {
        PageOnRegister::SetUp();
        // No register is set up here; the tests that need one call Register() themselves.
        ASSERT_TRUE(files.isValid());
    }
    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        // The QFile closes when it goes out of scope, so the bytes are on disk before the page
        // reads the path.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    emu::card::File CardFile(int type)
    {
        emu::card::File f;
        // The card's file is read inside a transaction on the register's store.
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { f = emu::card::file(s, type); }));
        return f;
    }
    static QByteArray Bytes(qint64 size)
    {
        QByteArray b(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            b[i] = char(i * 7 + i / 256);
        return b;
    }

    QTemporaryDir files;
};

TEST_F(CardAndFirmwarePages, FilesGoToTheCardWithTheClosingBlockWhereItIsDue)
{
    const struct {
        const char *what;
        int type;
        qint64 size;
        int calls;    // blocks, and the closing empty one where it is due
        bool closed;
    } cases[] = {
        {"loader of the least size", TfmSDCard::kLoaderFile, TfmSDCard::kMinLoaderSize, 224, false},
        {"longer loader", TfmSDCard::kLoaderFile, TfmSDCard::kMinLoaderSize + 5, 225 + 1, true},
        {"firmware one byte over", TfmSDCard::kFirmwareFile, TfmSDCard::kMinFirmwareSize + 1, 3841 + 1, true},
    };
    // One page is reused for all cases. Each case clears the log, and the file on the card is
    // compared in full.
    TfmSDCard page;
    for (const auto &c : cases) {
        const QByteArray data = Bytes(c.size);
        engine->clearCallLog();
        page.WriteFile(WriteFile(QStringLiteral("card.bin"), data), c.type);
        EXPECT_EQ(CallCount(QStringLiteral("LoadBlockOnSDCard")), c.calls) << c.what;
        EXPECT_EQ(CardFile(c.type).data, data) << c.what;
        EXPECT_EQ(CardFile(c.type).closed, c.closed) << c.what;
        EXPECT_EQ(page.lblResult->text(), QStringLiteral("Запись прошла успешно")) << c.what;
        EXPECT_TRUE(page.lblResult->isVisibleTo(&page)) << c.what;
        EXPECT_EQ(page.pbProgress->value(), 100) << c.what;
        EXPECT_EQ(page.lblProgress->text(), QStringLiteral("Загрузка: 100%")) << c.what;
        EXPECT_FALSE(page.btnStop->isEnabled()) << c.what;
    }
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(CardAndFirmwarePages, AShortFileSendsNothingAndAStopKeepsWhatWasSent)
{
    TfmSDCard page;
    engine->clearCallLog();
    // A loader one byte short sends nothing and is reported in a single box.
    page.WriteFile(WriteFile(QStringLiteral("short.bin"), Bytes(TfmSDCard::kMinLoaderSize - 1)), TfmSDCard::kLoaderFile);
    EXPECT_EQ(CallCount(QStringLiteral("LoadBlockOnSDCard")), 0);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Invalid file size"));

    // "Прервать" while the file goes: the write ends after the block on the way.
    boxes.Boxes.clear();
    // The timer can only fire while WriteFile lets events run. It presses Stop once more than ten
    // blocks have gone.
    QTimer stopper;
    stopper.setInterval(1);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (page.btnStop->isEnabled() && CallCount(QStringLiteral("LoadBlockOnSDCard")) > 10)
            page.btnStop->click();
    });
    stopper.start();
    engine->clearCallLog();
    page.WriteFile(WriteFile(QStringLiteral("firmware.bin"), Bytes(TfmSDCard::kMinFirmwareSize)), TfmSDCard::kFirmwareFile);
    stopper.stop();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Операция отменена"));
    const int sent = CallCount(QStringLiteral("LoadBlockOnSDCard"));
    EXPECT_GT(sent, 10);
    EXPECT_LT(sent, 3840);
    // The card holds exactly the blocks that were sent, each one full, and no closing block
    // follows a stop.
    EXPECT_EQ(CardFile(TfmSDCard::kFirmwareFile).data.size(), qsizetype(sent) * TfmSDCard::kBlockSize);
    EXPECT_FALSE(page.btnStop->isEnabled());
    EXPECT_TRUE(ButtonOf(&page, "btnFormat")->isEnabled());

    // After the stop, Format is enabled and works, and it empties the card's file.
    ButtonOf(&page, "btnFormat")->click();
    EXPECT_EQ(Driver()->ResultCode(), 0);
    EXPECT_TRUE(CardFile(TfmSDCard::kFirmwareFile).data.isEmpty());
}

TEST_F(CardAndFirmwarePages, AFileThatCannotBeReadIsReported)
{
    TfmSDCard page;
    // A path that does not exist gives one box and no block.
    page.WriteFile(files.filePath(QStringLiteral("missing.bin")), TfmSDCard::kLoaderFile);
    ASSERT_EQ(boxes.Boxes.size(), 1u) << "a file that cannot be read";
    EXPECT_EQ(CallCount(QStringLiteral("LoadBlockOnSDCard")), 0);
}

TEST(FirmwareChecks, OnlyTheExactLowerCaseMarkersCount)
{
    const struct {
        const char *version;
        bool compatible;
    } cases[] = {{"fn 1.2 build 5", true}, {"x fn_v_1_2", true}, {"FN 1.2", false}, {"fn 1.1", false}, {"", false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsFNCompatibleToFFD12(QString::fromLatin1(c.version)), c.compatible) << c.version;
}

TEST_F(CardAndFirmwarePages, AnUnreachableRegisterGetsNoWarningAndNoUpdate)
{
    // A state file whose folder is a file: the register's memory cannot be opened.
    const QString blocked = WriteFile(QStringLiteral("blocker"), "x") + QStringLiteral("/register.sqlite");
    SetDriverFactory([blocked] {
        auto d = std::make_shared<TDriver>();
        d->SetConnectionType(zelmar::kConnectionBuiltIn);
        d->SetEmulatorStateFile(blocked);
        return d;
    });
    // The driver is dropped so that the next Driver() comes from this factory.
    FreeDriver();
    TfmFirmwareUpdate page;
    page.edtFileName->setText(WriteFile(QStringLiteral("upd_app.bin"), QByteArray(100, 'x')));
    ButtonOf(&page, "btnStart")->click();
    // With the register unreachable, the start asks nothing, the status stays idle and no polling
    // starts.
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(Driver()->UpdateFirmwareStatus(), zelmar::kFirmwareIdle);
    EXPECT_FALSE(page.Polling());
}

TEST_F(CardAndFirmwarePages, WithEveryWarningConfirmedTheUpdateRunsAndItsStatusIsShownToTheEnd)
{
    Register();
    // An open shift, on a serial-like port, with a storage of the older formats.
    Driver()->SetPassword(1);
    // The price is 10000, that is 1.00 in ten-thousandths, times a quantity of 1, paid by a Summ1
    // of 10000. The receipt closes and the shift stays open, which triggers the shift warning.
    Driver()->SetPrice(10000);
    Driver()->SetQuantity(1);
    Driver()->SetStringForPrinting(QStringLiteral("x"));
    ASSERT_EQ(Driver()->Sale(), 0);
    Driver()->SetSumm1(10000);
    ASSERT_EQ(Driver()->CloseCheck(), 0);
    Driver()->SetPassword(30);

    // The page reaches the register over its serial line: register-emulator on the same file.
    EmulatorProcess::Options o;
    o.serial = true;
    o.stateFile = stateFile;
    // A separate process serves the same state file over a serial port, and the page's driver
    // reaches it through that port.
    EmulatorProcess emulator(o);
    QString error;
    ASSERT_TRUE(emulator.start(&error)) << error.toStdString();
    SetDriverFactory([com = emulator.comNumber()] {
        auto d = std::make_shared<TDriver>();
        d->SetConnectionType(zelmar::kConnectionSerial);
        d->SetComNumber(com);
        d->SetBaudRate(6);
        d->SetTimeout(3000);
        d->SetPassword(30);
        return d;
    });
    FreeDriver();

    const QByteArray bin = emu::firmware::makeImage({QStringLiteral("C.8"), 900, QDate(2026, 10, 1)},
                                                    emu::firmware::patternBytes(QStringLiteral("p"), 9000));
    TfmFirmwareUpdate page;
    page.edtFileName->setText(WriteFile(QStringLiteral("upd_app.bin"), bin));
    page.cbUpdateFirmwareMethod->setCurrentIndex(zelmar::kFirmwareMethodDfu);

    // Refusing the first question must stop the start before any update or polling begins.
    Answer = false; // the first warning cancels
    ButtonOf(&page, "btnStart")->click();
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions[0].startsWith(QStringLiteral("Внимание! | Данный тип подключения не поддерживает прошивку по dfu.\r\n")));
    EXPECT_FALSE(page.Polling());

    Answer = true;
    Questions.clear();
    // With every question confirmed, the last one asks about the open shift, and polling begins.
    ButtonOf(&page, "btnStart")->click();
    EXPECT_TRUE(Questions.last().endsWith(QStringLiteral("Смена не закрыта. Продолжить?"))) << Questions.join('\n').toStdString();
    EXPECT_TRUE(page.Polling());
    QElapsedTimer watchdog;
    watchdog.start();
    // The page polls on a timer, so waiting here lets the events run until the polling stops or
    // the watchdog runs out.
    while (page.Polling() && watchdog.elapsed() < kWatchdogMs)
        QTest::qWait(20);
    EXPECT_FALSE(page.Polling()) << "the timer stops once the update no longer runs";
    EXPECT_TRUE(page.edtStatus->text().startsWith(QStringLiteral("2, "))) << page.edtStatus->text().toStdString();
    QByteArray running;
    // The image now running on the register must be byte-for-byte the file that was sent.
    ASSERT_TRUE(engine->transact([&](emu::Store &s) { running = emu::firmware::runningImage(s, engine->profile()); }));
    EXPECT_EQ(running, bin);
}

// The built-in register stands for one on USB: the page goes on to its other checks without
// the warning about the link.
TEST_F(CardAndFirmwarePages, OverTheUsbLinkTheLinkIsNotWarnedAbout)
{
    Register();
    TfmFirmwareUpdate page;
    page.edtFileName->setText(WriteFile(QStringLiteral("upd_app.bin"), QByteArray(100, 'x')));
    // The only question is the storage version warning, and refusing it stops the start before
    // polling.
    Answer = false;
    ButtonOf(&page, "btnStart")->click();
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions[0].startsWith(QStringLiteral("Внимание! | Установленная в ККТ версия ФН скорее всего\r\n")))
        << Questions[0].toStdString();
    EXPECT_FALSE(page.Polling());
}

} // namespace
