// The driver's links against register-emulator over loopback TCP and a pseudo-terminal:
// round trips, rates, port locks, failures with their codes, and reconnection.
#include "common/PortMap.h"
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "driver/transports/PortLock.h"
#include "driver/transports/Transport.h"
#include "tests/support/EmulatorProcess.h"

#include <QFileInfo>
#include <QFile>
#include <QTcpServer>

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zelmar;

namespace {

// The links the parameterised tests run over. Each test starts an emulator with only that link
// enabled.
enum class Link { Tcp, Serial };

std::string linkName(Link link) { return link == Link::Tcp ? "Tcp" : "Serial"; }

// Indices for SetBaudRate, not bits per second.
constexpr int kRate9600 = 2;
constexpr int kRate115200 = 6;

// Records a start failure with the emulator's message but still returns the object, so later calls
// fail instead of the helper aborting.
std::unique_ptr<EmulatorProcess> startEmulator(EmulatorProcess::Options options)
{
    auto emulator = std::make_unique<EmulatorProcess>(std::move(options));
    QString error;
    EXPECT_TRUE(emulator->start(&error)) << error.toStdString();
    return emulator;
}

// Options that enable only the link under test.
EmulatorProcess::Options optionsFor(Link link)
{
    EmulatorProcess::Options o;
    o.tcp = link == Link::Tcp;
    o.serial = link == Link::Serial;
    return o;
}

// A driver object on the emulator's TCP port.
std::unique_ptr<TZelmar> tcpDriver(quint16 port)
{
    // Connects to loopback by address rather than by name, with 5 s call and connection timeouts
    // and password 30.
    auto d = std::make_unique<TZelmar>();
    d->SetConnectionType(kConnectionTcp);
    d->SetIPAddress(QStringLiteral("127.0.0.1"));
    d->SetUseIPAddress(true);
    d->SetTCPPort(port);
    d->SetTimeout(5000);
    d->SetTCPConnectionTimeout(5000);
    d->SetPassword(30);
    return d;
}

// A driver object on a serial port; one send and one read, so a silent line fails in Timeout.
std::unique_ptr<TZelmar> serialDriver(int comNumber, int rate = kRate115200, int timeoutMs = 1000)
{
    auto d = std::make_unique<TZelmar>();
    d->SetConnectionType(kConnectionSerial);
    d->SetComNumber(comNumber);
    // The rate is an index, as in kRate9600 and kRate115200. The 1000 ms default timeout keeps
    // silent-line cases short.
    d->SetBaudRate(rate);
    d->SetTimeout(timeoutMs);
    d->SetMaxCommandSendCount(1);
    d->SetMaxAnswerReadCount(1);
    d->SetPassword(30);
    return d;
}

std::unique_ptr<TZelmar> driverFor(Link link, const EmulatorProcess &emulator)
{
    return link == Link::Tcp ? tcpDriver(emulator.tcpPort()) : serialDriver(emulator.comNumber());
}

// A code the driver gives by itself, with its own text.
// One register-emulator with TCP and a serial line, a driver object on each, and one in this
// process on the same state file.
struct OneRegisterOnEveryLink {
    // inProcess opens the emulator's state file through the built-in connection and uses no link
    // at all.
    OneRegisterOnEveryLink()
    {
        EmulatorProcess::Options o;
        o.tcp = true;
        o.serial = true;
        emulator = startEmulator(o);
        viaTcp = tcpDriver(emulator->tcpPort());
        viaSerial = serialDriver(emulator->comNumber());
        inProcess = std::make_unique<TZelmar>();
        inProcess->SetConnectionType(kConnectionBuiltIn);
        inProcess->SetEmulatorStateFile(emulator->stateFile());
        inProcess->SetPassword(30);
    }
    std::unique_ptr<EmulatorProcess> emulator;
    std::unique_ptr<TZelmar> viaTcp, viaSerial, inProcess;
};

// The return value, ResultCode and ResultCodeDescription must all agree on the expected code. The
// text must also differ from the one resultCodeText gives for -1000.
void expectDriverCode(const TZelmar &d, int rc, int expected)
{
    EXPECT_EQ(rc, expected);
    EXPECT_EQ(d.ResultCode(), expected);
    EXPECT_EQ(d.ResultCodeDescription(), resultCodeText(expected));
    EXPECT_NE(d.ResultCodeDescription(), resultCodeText(-1000)) << "a generic text instead of the code's own";
}

// A TCP port nobody listens on.
quint16 closedPort()
{
    // Listening on port 0 lets the system pick a free loopback port. Once closed, nothing listens
    // there.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

class LinkTest : public ::testing::TestWithParam<Link> {};

INSTANTIATE_TEST_SUITE_P(Links, LinkTest, ::testing::Values(Link::Tcp, Link::Serial),
                         [](const auto &info) { return linkName(info.param); });

} // namespace

TEST_P(LinkTest, CallsRoundTrip)
{
    auto emulator = startEmulator(optionsFor(GetParam()));
    ASSERT_TRUE(emulator->running());
    auto d = driverFor(GetParam(), *emulator);

    // No Connect comes first: the call opens the link itself, as Connected shows below.
    ASSERT_EQ(d->GetShortECRStatus(), 0) << d->ResultCodeDescription().toStdString();
    EXPECT_EQ(d->ECRMode(), 4);
    EXPECT_TRUE(d->ECRInput().startsWith(QStringLiteral("02 ")));
    EXPECT_TRUE(d->ECROutput().startsWith(QStringLiteral("02 ")));
    EXPECT_TRUE(d->Connected());

    // Inputs travel to the register and outputs come back. The exchange parameters share
    // their names with the connection's own properties: writing them does not disturb the
    // open link that carries them.
    d->SetPortNumber(128);
    // With interface 128 selected, these setters fill the inputs that SetExchangeParam sends to
    // the register.
    d->SetTimeout(4000);
    d->SetBaudRate(4);
    d->SetTCPPort(28720);
    ASSERT_EQ(d->SetExchangeParam(), 0) << d->ResultCodeDescription().toStdString();
    // Reading interface 3 overwrites the local Timeout. The later read of 128 must therefore bring
    // 4000 back from the register, not from the object.
    d->SetPortNumber(3);
    ASSERT_EQ(d->GetExchangeParam(), 0);
    EXPECT_EQ(d->Timeout(), 100); // another interface keeps its own
    d->SetPortNumber(128);
    ASSERT_EQ(d->GetExchangeParam(), 0);
    EXPECT_EQ(d->Timeout(), 4000);
    EXPECT_EQ(d->BaudRate(), 4);
    EXPECT_EQ(d->TCPPort(), 28720);
    EXPECT_EQ(d->GetShortECRStatus(), 0);
    EXPECT_TRUE(d->Connected());

    // Disconnect returns 0 and closes the link that the calls opened.
    EXPECT_EQ(d->Disconnect(), 0);
    EXPECT_FALSE(d->Connected());
}

TEST(Links, AllLinksAndInProcessUsersSeeOneRegister)
{
    OneRegisterOnEveryLink links;
    TZelmar *viaTcp = links.viaTcp.get();

    // Connects first, so the write below goes over an open TCP link.
    ASSERT_EQ(viaTcp->Connect(), 0);
    viaTcp->SetPortNumber(2); // the serial interface's own would change the line's rate
    viaTcp->SetTimeout(77);
    viaTcp->SetBaudRate(3);
    viaTcp->SetTCPPort(28720);
    ASSERT_EQ(viaTcp->SetExchangeParam(), 0);

    // The serial link and the in-process object read interface 2 and must see the values written
    // over TCP.
    for (TZelmar *d : {links.viaSerial.get(), links.inProcess.get()}) {
        d->SetPortNumber(2);
        ASSERT_EQ(d->GetExchangeParam(), 0) << d->ResultCodeDescription().toStdString();
        EXPECT_EQ(d->Timeout(), 77);
        EXPECT_EQ(d->BaudRate(), 3);
        EXPECT_EQ(d->TCPPort(), 28720);
    }
}

// The register's status names the interface each command came through, whichever came last.
TEST(Links, TheStatusNamesTheInterfaceEachCommandCameThrough)
{
    OneRegisterOnEveryLink links;
    const struct {
        const char *link;
        TZelmar *driver;
        int port; // as the status names it: 0 RS-232, 1 USB vCOM, 2 TCP socket
    } cases[] = {
        {"TCP", links.viaTcp.get(), 2},
        {"serial", links.viaSerial.get(), 0},
        {"built-in", links.inProcess.get(), 1},
        {"TCP again", links.viaTcp.get(), 2},
    };
    for (const auto &c : cases) {
        // Resetting PortNumber to -1 ensures the value checked was written by this GetECRStatus.
        c.driver->SetPortNumber(-1);
        ASSERT_EQ(c.driver->GetECRStatus(), 0) << c.link << ": " << c.driver->ResultCodeDescription().toStdString();
        // The order TCP, serial, built-in, TCP shows the value follows the latest command's
        // interface, not the first.
        EXPECT_EQ(c.driver->PortNumber(), c.port) << c.link;
    }
}

TEST(Links, ARegisterAt9600AnswersOnlyAt9600)
{
    EmulatorProcess::Options o;
    o.serial = true;
    o.baud = 9600;
    auto emulator = startEmulator(o);

    // The register runs at 9600 while this object uses 115200 with a 500 ms timeout. Nothing
    // usable comes back, so the call ends in kNoLink.
    auto wrongRate = serialDriver(emulator->comNumber(), kRate115200, 500);
    expectDriverCode(*wrongRate, wrongRate->GetShortECRStatus(), kNoLink);
    // An open serial link holds its port, so it is closed before the next object uses it.
    wrongRate->Disconnect();

    auto rightRate = serialDriver(emulator->comNumber(), kRate9600);
    EXPECT_EQ(rightRate->GetShortECRStatus(), 0) << rightRate->ResultCodeDescription().toStdString();
    rightRate->Disconnect();

    // The same object, switched to the wrong rate, loses the register again.
    rightRate->SetBaudRate(kRate115200);
    // The new rate applies from this object's next connection, and it fails as the wrong-rate
    // object did.
    rightRate->SetTimeout(500);
    expectDriverCode(*rightRate, rightRate->GetShortECRStatus(), kNoLink);
}

TEST(Links, TheSerialInterfacesExchangeParametersAreTheLinesRate)
{
    EmulatorProcess::Options o;
    o.serial = true;
    o.baud = 9600;
    auto emulator = startEmulator(o);
    auto d = serialDriver(emulator->comNumber(), kRate9600);
    // Interface 0 is the serial interface, so its BaudRate output must be the rate this line
    // answers at.
    d->SetPortNumber(0);
    ASSERT_EQ(d->GetExchangeParam(), 0) << d->ResultCodeDescription().toStdString();
    EXPECT_EQ(d->BaudRate(), kRate9600) << "the rate the line answers at";

    // Set to 115200, the register answers the setting at the old rate and then at the new one.
    d->SetBaudRate(kRate115200);
    d->SetTimeout(1000);
    ASSERT_EQ(d->SetExchangeParam(), 0) << d->ResultCodeDescription().toStdString();
    // This object's link is at the old rate, so it is closed before fresh objects try each rate.
    d->Disconnect();
    auto oldRate = serialDriver(emulator->comNumber(), kRate9600, 500);
    // At 9600 the register no longer answers.
    expectDriverCode(*oldRate, oldRate->GetShortECRStatus(), kNoLink);
    oldRate->Disconnect();
    auto newRate = serialDriver(emulator->comNumber(), kRate115200);
    newRate->SetPortNumber(0);
    // At 115200 it answers, and interface 0 now reports that rate.
    ASSERT_EQ(newRate->GetExchangeParam(), 0) << newRate->ResultCodeDescription().toStdString();
    EXPECT_EQ(newRate->BaudRate(), kRate115200);
}

TEST(Links, ALockedSerialPortRefusesASecondUser)
{
    EmulatorProcess::Options o;
    o.serial = true;
    auto emulator = startEmulator(o);
    auto first = serialDriver(emulator->comNumber());
    auto second = serialDriver(emulator->comNumber());

    // LockPort reserves the port for this object. A second object fails with kPortBusy on Connect,
    // LockPort and calls alike.
    ASSERT_EQ(first->LockPort(), 0);
    expectDriverCode(*second, second->Connect(), kPortBusy);
    expectDriverCode(*second, second->LockPort(), kPortBusy);
    expectDriverCode(*second, second->GetShortECRStatus(), kPortBusy);
    // The holder itself works on its locked port.
    EXPECT_EQ(first->GetShortECRStatus(), 0);
    EXPECT_EQ(first->Disconnect(), 0);
    expectDriverCode(*second, second->Connect(), kPortBusy); // still locked after the link closed

    ASSERT_EQ(first->UnlockPort(), 0);
    // Once the port is unlocked, the second object connects on its call and keeps the line open.
    EXPECT_EQ(second->GetShortECRStatus(), 0);
    // An open serial link holds its port as well, as long as it is open.
    expectDriverCode(*first, first->Connect(), kPortBusy);
    second->Disconnect();
    // After the second link closes, the first can connect again.
    EXPECT_EQ(first->Connect(), 0);
}

TEST(Links, APortLockedByAnotherProcessIsBusy)
{
    EmulatorProcess::Options o;
    o.serial = true;
    auto emulator = startEmulator(o);
    // The lock file is derived from "serial:" plus the device's canonical path. The driver must
    // use the same key for this lock to be seen.
    const QString device = QFileInfo(emulator->serialPath()).canonicalFilePath();
    const QString lockFile = PortLock::lockFileFor(QStringLiteral("serial:") + device);
    // The lock file's directory may not exist yet.
    QDir().mkpath(QFileInfo(lockFile).absolutePath());

    // Another process takes the port's lock and holds it until it is killed.
    int ready[2];
    // The pipe lets the parent wait until the child actually holds the lock.
    ASSERT_EQ(::pipe(ready), 0);
    const QByteArray lockPath = QFile::encodeName(lockFile);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    // The child takes an exclusive flock on the lock file, writes one byte to the pipe and sleeps
    // until killed. It exits with status 1 on any failure.
    if (holder == 0) {
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT, 0666);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            ::_exit(1);
        const char c = 'L';
        if (::write(ready[1], &c, 1) != 1)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    char c = 0;
    // Blocks until the child reports that it holds the lock.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);

    auto d = serialDriver(emulator->comNumber());
    // The other process's flock is seen, so both connecting and locking report kPortBusy.
    expectDriverCode(*d, d->Connect(), kPortBusy);
    expectDriverCode(*d, d->LockPort(), kPortBusy);

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // Killing the holder releases its flock, so this object can now take the lock and use the
    // port.
    EXPECT_EQ(d->LockPort(), 0);
    EXPECT_EQ(d->GetShortECRStatus(), 0);
}

TEST(Links, LockPortReservesTcpAndBuiltInRegistersToo)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        std::function<void(TZelmar &)> configure;
    };
    // The built-in case uses a state file in a temporary directory. The TCP case points at a
    // closed port, so LockPort succeeds without any connection.
    const Case cases[] = {
        {"built-in",
         [&dir](TZelmar &d) {
             d.SetConnectionType(kConnectionBuiltIn);
             d.SetEmulatorStateFile(dir.path() + QStringLiteral("/register.sqlite"));
         }},
        {"tcp",
         [](TZelmar &d) {
             d.SetConnectionType(kConnectionTcp);
             d.SetIPAddress(QStringLiteral("127.0.0.1"));
             d.SetUseIPAddress(true);
             d.SetTCPPort(closedPort());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TZelmar first;
        TZelmar second;
        c.configure(first);
        c.configure(second);
        // closedPort picks a fresh port on each call, so the second object is given the first's
        // port to name the same register.
        second.SetTCPPort(first.TCPPort());
        ASSERT_EQ(first.LockPort(), 0);
        expectDriverCode(second, second.LockPort(), kPortBusy);
        ASSERT_EQ(first.UnlockPort(), 0);
        EXPECT_EQ(second.LockPort(), 0);
        EXPECT_EQ(second.UnlockPort(), 0);
    }
}

TEST_P(LinkTest, ADroppedLinkFailsAndTheNextCallReconnects)
{
    EmulatorProcess::Options o = optionsFor(GetParam());
    // The emulator answers two commands, then the link goes.
    o.dropAfter = 2;
    auto emulator = startEmulator(o);
    auto d = driverFor(GetParam(), *emulator);

    ASSERT_EQ(d->GetShortECRStatus(), 0);
    ASSERT_EQ(d->GetShortECRStatus(), 0);
    // A TCP link is closed by the register; the serial line just stays silent.
    const int expected = GetParam() == Link::Tcp ? kLinkClosed : kNoLink;
    expectDriverCode(*d, d->GetShortECRStatus(), expected);
    // The failed call leaves the object disconnected, and the next call connects afresh and
    // succeeds.
    EXPECT_FALSE(d->Connected());
    EXPECT_EQ(d->GetShortECRStatus(), 0) << d->ResultCodeDescription().toStdString();
    EXPECT_TRUE(d->Connected());
}

TEST_P(LinkTest, ACorruptedAnswerFailsAndTheNextCallReconnects)
{
    EmulatorProcess::Options o = optionsFor(GetParam());
    // The first answer arrives intact and the second damaged. The third, on a new connection, is
    // intact again.
    o.corruptEvery = 2;
    auto emulator = startEmulator(o);
    auto d = driverFor(GetParam(), *emulator);

    ASSERT_EQ(d->GetShortECRStatus(), 0);
    const int mode = d->ECRMode();
    // The marker -1 in ECRMode shows whether the damaged answer's outputs were taken.
    d->SetECRMode(-1);
    expectDriverCode(*d, d->GetShortECRStatus(), kProtocolError);
    EXPECT_EQ(d->ECRMode(), -1) << "outputs of a broken answer must not be taken";
    EXPECT_FALSE(d->ECROutput().isEmpty()); // what arrived is shown
    EXPECT_FALSE(d->Connected());
    EXPECT_EQ(d->GetShortECRStatus(), 0);
    EXPECT_EQ(d->ECRMode(), mode);
}

TEST_P(LinkTest, ALateAnswerIsNotTakenForTheNextOne)
{
    EmulatorProcess::Options o = optionsFor(GetParam());
    // Every answer is 1.5 s late, longer than the 300 ms timeout below.
    o.delayMs = 1500;
    auto emulator = startEmulator(o);
    auto d = driverFor(GetParam(), *emulator);

    d->SetTimeout(300);
    expectDriverCode(*d, d->GetShortECRStatus(), kNoLink);
    // The next call, with time enough, gets its own answer, not the late one.
    d->SetTimeout(10000);
    // The call must get GetExchangeParam's own reply, with Timeout 100 for interface 128, not the
    // status answer still in flight.
    d->SetPortNumber(128);
    ASSERT_EQ(d->GetExchangeParam(), 0) << d->ResultCodeDescription().toStdString();
    EXPECT_EQ(d->Timeout(), 100);
}

TEST(Links, LinkFailuresHaveClearCodesAndTexts)
{
    // The refused case connects to this port, which was free when probed.
    const quint16 port = closedPort();
    struct Case {
        const char *name;
        std::function<void(TZelmar &)> configure;
        int expected;
    };
    // Names under .invalid never resolve, giving kHostNotFound for TCP and both remote serial
    // types. Rate 12 fails as a bad parameter even with the unmapped port 250, so the rate is
    // rejected before the port is looked up.
    const Case cases[] = {
        {"refused", [port](TZelmar &d) { d.SetConnectionType(kConnectionTcp); d.SetIPAddress(QStringLiteral("127.0.0.1")); d.SetUseIPAddress(true); d.SetTCPPort(port); }, kConnectionRefused},
        {"unknown host", [](TZelmar &d) { d.SetConnectionType(kConnectionTcp); d.SetUseIPAddress(false); d.SetComputerName(QStringLiteral("no-such-register.invalid")); }, kHostNotFound},
        {"tcp port 0", [](TZelmar &d) { d.SetConnectionType(kConnectionTcp); d.SetIPAddress(QStringLiteral("127.0.0.1")); d.SetUseIPAddress(true); d.SetTCPPort(0); }, kBadParameter},
        {"remote serial 1, unknown server", [](TZelmar &d) { d.SetConnectionType(kConnectionRemoteSerial1); d.SetComputerName(QStringLiteral("no-such-server.invalid")); }, kHostNotFound},
        {"remote serial 2, unknown server", [](TZelmar &d) { d.SetConnectionType(kConnectionRemoteSerial2); d.SetComputerName(QStringLiteral("no-such-server.invalid")); }, kHostNotFound},
        {"unknown type", [](TZelmar &d) { d.SetConnectionType(42); }, kConnectionTypeUnsupported},
        {"unmapped port", [](TZelmar &d) { d.SetConnectionType(kConnectionSerial); d.SetComNumber(250); }, kPortUnavailable},
        {"port 0", [](TZelmar &d) { d.SetConnectionType(kConnectionSerial); d.SetComNumber(0); }, kBadParameter},
        {"rate 12", [](TZelmar &d) { d.SetConnectionType(kConnectionSerial); d.SetComNumber(250); d.SetBaudRate(12); }, kBadParameter},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TZelmar d;
        c.configure(d);
        // Each case uses a fresh object. Connect and a later call must both fail with the same
        // code and text, and the object stays disconnected.
        expectDriverCode(d, d.Connect(), c.expected);
        EXPECT_FALSE(d.Connected());
        expectDriverCode(d, d.GetShortECRStatus(), c.expected);
    }
}

TEST(Links, ConnectedReflectsTheLinkAndWritingItConnects)
{
    EmulatorProcess::Options o;
    o.tcp = true;
    auto emulator = startEmulator(o);
    auto d = tcpDriver(emulator->tcpPort());

    // Connected is false until a link is opened. Writing true opens one and leaves ResultCode at
    // 0.
    EXPECT_FALSE(d->Connected());
    d->SetConnected(true);
    EXPECT_EQ(d->ResultCode(), 0);
    EXPECT_TRUE(d->Connected());
    // The same value also reads through the property system.
    EXPECT_TRUE(d->property(QStringLiteral("Connected")).toBool());

    // The register going away shows at once, before any call.
    emulator->stop();
    // Stopping the emulator shows in Connected with no call made.
    EXPECT_FALSE(d->Connected());
    d->SetConnected(true);
    // Writing true with nothing listening leaves kConnectionRefused in ResultCode.
    EXPECT_EQ(d->ResultCode(), kConnectionRefused);
    EXPECT_FALSE(d->Connected());

    auto again = startEmulator(o);
    // The restarted emulator may listen on another port.
    d->SetTCPPort(again->tcpPort());
    // Writing Connected through setProperty also connects and returns true.
    ASSERT_TRUE(d->setProperty(QStringLiteral("Connected"), true));
    EXPECT_TRUE(d->Connected());
    // Writing false closes the link without error.
    d->SetConnected(false);
    EXPECT_EQ(d->ResultCode(), 0);
    EXPECT_FALSE(d->Connected());
}

TEST(Links, WaitConnectionWaitsForAnAnswer)
{
    auto d = tcpDriver(closedPort());
    d->SetConnectionTimeout(200);
    // With nothing listening, WaitConnection ends with kConnectionRefused after the 200 ms
    // ConnectionTimeout.
    expectDriverCode(*d, d->WaitConnection(), kConnectionRefused);

    EmulatorProcess::Options o;
    o.tcp = true;
    auto emulator = startEmulator(o);
    d->SetTCPPort(emulator->tcpPort());
    d->SetConnectionTimeout(10000);
    // With an emulator listening, the wait ends in 0 and leaves the object connected.
    EXPECT_EQ(d->WaitConnection(), 0);
    EXPECT_TRUE(d->Connected());
}

TEST(Links, FindDeviceFindsThePortAndRate)
{
    EmulatorProcess::Options o;
    o.serial = true;
    o.baud = 9600;
    auto emulator = startEmulator(o);

    // The search starts from kLastPort at 115200 against a register at 9600, so FindDevice must at
    // least find the rate.
    auto d = serialDriver(portmap::kLastPort, kRate115200);
    d->SetSearchTimeout(200);
    ASSERT_EQ(d->FindDevice(), 0) << d->ResultCodeDescription().toStdString();
    EXPECT_EQ(d->ComNumber(), emulator->comNumber());
    EXPECT_EQ(d->BaudRate(), kRate9600);
    // A device that is found also fills UDescription.
    EXPECT_FALSE(d->UDescription().isEmpty());
    // The port and rate found work for calls.
    d->SetTimeout(3000);
    EXPECT_EQ(d->GetShortECRStatus(), 0);
    d->Disconnect();

    emulator->stop();
    d->SetComNumber(7);
    d->SetBaudRate(kRate115200);
    // With no register, FindDevice fails with kDeviceNotFound and leaves ComNumber and BaudRate as
    // they were set.
    expectDriverCode(*d, d->FindDevice(), kDeviceNotFound);
    EXPECT_EQ(d->ComNumber(), 7);
    EXPECT_EQ(d->BaudRate(), kRate115200);
}
