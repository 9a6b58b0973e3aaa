// The firmware update end to end: the driver transfers a .bin file in the background, in frames
// to the built-in register and over TCP, and by XMODEM over the serial line of register-emulator
// (a pseudo-terminal); the register checks the image, restarts into it and reports its version,
// and its program memory dump gives the image back byte for byte. A corrupt or cut image is
// refused and the old firmware stays; a cancel stops the transfer and leaves the link usable.
#include "driver/core/ResultCodes.h"
#include "driver/local/FirmwareUpdate.h"
#include "driver/transports/Transport.h"
#include "emulator/engine/Firmware.h"
#include "tests/support/EmulatorProcess.h"
#include "tests/support/VirtualRegister.h"

#include "common/CodePage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

using namespace zelmar;

namespace {

// How the update reaches the register. Each TEST_P in this file runs once per value.
enum class Link { BuiltIn, Tcp, Serial };

// Test-name suffixes that also say how the image travels: in frames, or by XMODEM.
std::string linkName(const ::testing::TestParamInfo<Link> &info)
{
    switch (info.param) {
    case Link::BuiltIn: return "BuiltInInFrames";
    case Link::Tcp: return "TcpInFrames";
    case Link::Serial: return "SerialByXmodem";
    }
    return {};
}

// Upper bound for every polling loop. A transfer or restart that never ends fails the test instead
// of hanging it.
constexpr int kWatchdogMs = 60000;
// The identity written into every test image. After a sound update, the register must report this
// version and build.
const emu::firmware::Identity kNewFirmware{QStringLiteral("C.9"), 31337, QDate(2026, 11, 30)};

class FirmwareUpdateTest : public ::testing::TestWithParam<Link> {
protected:
    // The built-in link runs the register in this process on a state file in the temporary
    // directory. TCP and serial start a separate emulator process.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const Link link = GetParam();
        if (link == Link::BuiltIn) {
            driver = std::make_unique<TZelmar>();
            driver->SetConnectionType(kConnectionBuiltIn);
            driver->SetEmulatorStateFile(m_dir.filePath(QStringLiteral("register.sqlite")));
        } else {
            EmulatorProcess::Options o;
            o.tcp = link == Link::Tcp;
            o.serial = link == Link::Serial;
            emulator = std::make_unique<EmulatorProcess>(o);
            QString error;
            ASSERT_TRUE(emulator->start(&error)) << error.toStdString();
            driver = std::make_unique<TZelmar>();
            if (link == Link::Tcp) {
                driver->SetConnectionType(kConnectionTcp);
                driver->SetIPAddress(QStringLiteral("127.0.0.1"));
                driver->SetUseIPAddress(true);
                driver->SetTCPPort(emulator->tcpPort());
                driver->SetTCPConnectionTimeout(5000);
            } else {
                driver->SetConnectionType(kConnectionSerial);
                driver->SetComNumber(emulator->comNumber());
                driver->SetBaudRate(6);
                // One send and one read per command, so a silent answer ends after a single
                // timeout.
                driver->SetMaxCommandSendCount(1);
                driver->SetMaxAnswerReadCount(1);
            }
            // Call timeout, set only for the two links that cross a process boundary.
            driver->SetTimeout(3000);
        }
        driver->SetPassword(30);
        // XMODEM on the serial line, the DFU method on the framed links.
        driver->SetUpdateFirmwareMethod(link == Link::Serial ? kFirmwareMethodXmodem : kFirmwareMethodDfu);
        // The first status read must succeed. It records factoryVersion, which the failure and
        // cancel tests expect to survive.
        ASSERT_EQ(driver->GetECRStatus(), 0);
        factoryVersion = driver->ECRSoftVersion();
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    static QByteArray image(int payloadSize)
    {
        return emu::firmware::makeImage(kNewFirmware, emu::firmware::patternBytes(QStringLiteral("new"), payloadSize));
    }

    // Polls the status as the page does, until the transfer no longer runs.
    int awaitEnd()
    {
        QElapsedTimer watchdog;
        watchdog.start();
        // Polls every 20 ms while the transfer runs. If the watchdog expires, the status read
        // afterwards is still kFirmwareRunning, which fails the caller's expectation.
        while (driver->UpdateFirmwareStatus() == kFirmwareRunning && watchdog.elapsed() < kWatchdogMs)
            QThread::msleep(20);
        return driver->UpdateFirmwareStatus();
    }

    // The status once the register answers again (it restarts after a new image).
    void awaitStatus()
    {
        QElapsedTimer watchdog;
        watchdog.start();
        // Calls fail while the register restarts, so GetECRStatus is retried every 100 ms until it
        // returns 0 or the watchdog expires.
        while (driver->GetECRStatus() != 0 && watchdog.elapsed() < kWatchdogMs)
            QThread::msleep(100);
        // ResultCode is that of the last GetECRStatus, so a nonzero value here means the watchdog
        // ran out.
        ASSERT_EQ(driver->ResultCode(), 0) << driver->ResultCodeDescription().toStdString();
    }

    QByteArray programMemoryDump()
    {
        // Asks for the dump of device 6. DataBlockNumber then gives the number of blocks, each
        // fetched by GetData and read from DataBlock.
        driver->SetDeviceCode(6);
        EXPECT_EQ(driver->DampRequest(), 0);
        const int blocks = driver->DataBlockNumber();
        QByteArray dump;
        for (int i = 0; i < blocks; ++i) {
            EXPECT_EQ(driver->GetData(), 0);
            // DataBlock is text, so each block is turned back into bytes through code page 1251
            // before it is appended.
            dump += Cp1251ToStringBytes(driver->DataBlock());
        }
        // Ends the data stream after the last block.
        EXPECT_EQ(driver->InterruptDataStream(), 0);
        return dump;
    }

    static QByteArray Cp1251ToStringBytes(const QString &text) { return StringToCp1251(text); }

    QTemporaryDir m_dir;
    std::unique_ptr<EmulatorProcess> emulator;
    std::unique_ptr<TZelmar> driver;
    QString factoryVersion;
};

TEST_P(FirmwareUpdateTest, ASoundImageBecomesTheFirmwareAndItsDumpGivesItBack)
{
    const QByteArray bin = image(20000 + 77); // the last block is a part one
    driver->SetFileName(writeFile(QStringLiteral("upd_app.bin"), bin));
    // A return of 0 means the transfer was started in the background. Its outcome is read later
    // from UpdateFirmwareStatus.
    ASSERT_EQ(driver->UpdateFirmware(), 0);
    EXPECT_EQ(awaitEnd(), kFirmwareDone) << driver->UpdateFirmwareStatusMessage().toStdString();
    awaitStatus();
    EXPECT_EQ(driver->ECRSoftVersion(), kNewFirmware.version);
    EXPECT_EQ(driver->ECRBuild(), kNewFirmware.build);
    // The dump must equal the whole file, header included. The 77-byte tail checks that the last
    // block is partial.
    EXPECT_EQ(programMemoryDump(), bin);
}

TEST_P(FirmwareUpdateTest, ACorruptOrCutImageIsRefusedAndTheOldFirmwareStays)
{
    QByteArray corrupt = image(5000);
    // Flips one bit 100 bytes into the payload and leaves the header intact.
    corrupt[emu::firmware::kHeaderSize + 100] = char(corrupt[emu::firmware::kHeaderSize + 100] ^ 0x01);
    // Keeps the header and only the first 3000 of the 5000 payload bytes.
    const QByteArray cut = image(5000).left(emu::firmware::kHeaderSize + 3000);
    const struct {
        const char *what;
        QByteArray bytes;
        int code;
    } cases[] = {{"corrupt", corrupt, emu::firmware::kResultImageCorrupt}, {"cut", cut, emu::firmware::kResultImageTruncated}};
    for (const auto &c : cases) {
        driver->SetFileName(writeFile(QString::fromLatin1(c.what), c.bytes));
        // A bad image still starts the transfer. The refusal shows only in the final status and
        // its message.
        ASSERT_EQ(driver->UpdateFirmware(), 0) << c.what;
        EXPECT_EQ(awaitEnd(), kFirmwareFailed) << c.what;
        // The message must be the text of the register's own result code for this kind of refusal.
        EXPECT_EQ(driver->UpdateFirmwareStatusMessage(), resultCodeText(c.code)) << c.what;
        awaitStatus();
        // After the restart wait, the version must still be the one recorded in SetUp.
        EXPECT_EQ(driver->ECRSoftVersion(), factoryVersion) << c.what;
    }
}

TEST_P(FirmwareUpdateTest, ACancelStopsTheTransferAndTheRegisterAnswersAgain)
{
    // A 4 MiB image gives many blocks, so the cancel lands while some are still to go.
    const QByteArray bin = image(4 * 1024 * 1024);
    driver->SetFileName(writeFile(QStringLiteral("big.bin"), bin));
    ASSERT_EQ(driver->UpdateFirmware(), 0);
    // Half-way, or at least under way: some blocks have gone.
    QElapsedTimer watchdog;
    watchdog.start();
    const QString started = driver->UpdateFirmwareStatusMessage();
    // Polls every 5 ms until the status message differs from the one at start, taken as a sign
    // that blocks have gone.
    while (driver->UpdateFirmwareStatusMessage() == started && watchdog.elapsed() < kWatchdogMs)
        QThread::msleep(5);
    ASSERT_EQ(driver->UpdateFirmwareStatus(), kFirmwareRunning);
    // The cancel returns 0, and the background transfer must then finish as kFirmwareCancelled,
    // not kFirmwareDone.
    ASSERT_EQ(driver->CancelFirmwareUpdate(), 0);
    EXPECT_EQ(awaitEnd(), kFirmwareCancelled) << driver->UpdateFirmwareStatusMessage().toStdString();
    awaitStatus();
    // The register answers again, and the version recorded in SetUp is still the firmware.
    EXPECT_EQ(driver->ECRSoftVersion(), factoryVersion);
}

INSTANTIATE_TEST_SUITE_P(Links, FirmwareUpdateTest, ::testing::Values(Link::BuiltIn, Link::Tcp, Link::Serial), linkName);

TEST(FirmwareUpdate, AFileThatCannotBeReadIsReportedInTheStatus)
{
    // No link is configured. A file that cannot be read fails UpdateFirmware directly with
    // kFileError, and the status and its message report the same failure.
    TZelmar driver;
    driver.SetFileName(QStringLiteral("/nonexistent/upd_app.bin"));
    EXPECT_EQ(driver.UpdateFirmware(), kFileError);
    EXPECT_EQ(driver.UpdateFirmwareStatus(), kFirmwareFailed);
    EXPECT_EQ(driver.UpdateFirmwareStatusMessage(), resultCodeText(kFileError));
}

} // namespace
