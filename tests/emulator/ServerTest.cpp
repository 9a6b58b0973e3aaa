// register-emulator as a program: its command line, announcements and clean stop.
#include "common/PortMap.h"
#include "driver/core/TZelmar.h"
#include "driver/transports/Transport.h"
#include "emulator/tape/TapeRenderer.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/engine/Engine.h"
#include "tests/support/EmulatorProcess.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <csignal>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace zelmar;

namespace {

std::unique_ptr<TZelmar> tcpDriver(quint16 port)
{
    auto d = std::make_unique<TZelmar>();
    d->SetConnectionType(kConnectionTcp);
    d->SetIPAddress(QStringLiteral("127.0.0.1"));
    d->SetUseIPAddress(true);
    d->SetTCPPort(port);
    d->SetTimeout(5000);
    d->SetPassword(30);
    return d;
}

// Runs the program to its end with Arguments; its exit code and what it printed.
int runToEnd(const QStringList &arguments, QString *output)
{
    const ChildProcess::Result r = ChildProcess::run(EmulatorProcess::programPath(), arguments, 30000);
    if (!r.finished)
        return -1;
    *output = QString::fromLocal8Bit(r.output + r.errors);
    return r.exitCode;
}

} // namespace

TEST(EmulatorProgram, HelpDocumentsEveryOption)
{
    QString output;
    ASSERT_EQ(runToEnd({QStringLiteral("--help")}, &output), 0);
    for (const char *option : {"--tcp", "--bind", "--serial", "--baud", "--announce", "--announce-to", "--announce-port",
                               "--state", "--model", "--delay", "--drop-after", "--corrupt-every",
                               "--busy-receipts", "--busy-every", "--paper"})
        EXPECT_TRUE(output.contains(QLatin1String(option))) << option;
}

TEST(EmulatorProgram, BadCommandLinesAreRefused)
{
    const QStringList cases[] = {
        {},                                                             // nothing to serve
        {QStringLiteral("--tcp"), QStringLiteral("70000")},              // no such port
        {QStringLiteral("--tcp"), QStringLiteral("12a")},
        {QStringLiteral("--serial"), QStringLiteral("/tmp/x"), QStringLiteral("--baud"), QStringLiteral("1200")},
        {QStringLiteral("--announce")},                                  // announcing needs TCP
        {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("nowhere")},
        {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--no-such-option")},
        {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--busy-every"), QStringLiteral("0")},
        {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--busy-receipts"), QStringLiteral("-1")},
        {QStringLiteral("--paper"), QStringLiteral("tape.png")},        // paper of no register
    };
    for (const QStringList &arguments : cases) {
        QString output;
        EXPECT_EQ(runToEnd(arguments, &output), 2) << arguments.join(u' ').toStdString();
        EXPECT_FALSE(output.isEmpty());
    }
}

TEST(EmulatorProgram, AnnouncesItselfOnceASecond)
{
    QUdpSocket listener;
    ASSERT_TRUE(listener.bind(QHostAddress::LocalHost, 0));
    EmulatorProcess::Options o;
    o.tcp = true;
    o.announce = true;
    o.announcePort = listener.localPort();
    EmulatorProcess emulator(o);
    QString error;
    ASSERT_TRUE(emulator.start(&error)) << error.toStdString();

    // The serial number the register reports is the one announced.
    auto d = tcpDriver(emulator.tcpPort());
    ASSERT_EQ(d->ReadSerialNumber(), 0);
    const QString expected = QStringLiteral("SN=%1;IP=127.0.0.1; port=%2").arg(d->SerialNumber()).arg(emulator.tcpPort());

    QStringList received;
    QElapsedTimer watchdog;
    watchdog.start();
    while (received.size() < 2 && watchdog.elapsed() < 30000) {
        listener.waitForReadyRead(100);
        while (listener.hasPendingDatagrams())
            received << QString::fromLatin1(listener.receiveDatagram().data());
    }
    ASSERT_GE(received.size(), 2);
    for (const QString &datagram : received)
        EXPECT_EQ(datagram, expected);
}

// Someone without the bench sees the paper: the file holds the tape as the register printed it,
// drawn again after each print, in either kind of file.
TEST(EmulatorProgram, KeepsItsPaperTapeAsAPictureFile)
{
    for (const char *suffix : {"png", "pdf"}) {
        SCOPED_TRACE(suffix);
        QTemporaryDir folder;
        const QString paper = folder.filePath(QStringLiteral("tape.") + QLatin1String(suffix));
        EmulatorProcess::Options o;
        o.tcp = true;
        o.extraArguments = {QStringLiteral("--paper"), paper};
        EmulatorProcess emulator(o);
        QString error;
        ASSERT_TRUE(emulator.start(&error)) << error.toStdString();

        auto d = tcpDriver(emulator.tcpPort());
        d->SetUseReceiptRibbon(true);
        const auto fileBytes = [&paper] {
            QFile f(paper);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        for (const char *line : {"FIRST LINE", "SECOND LINE"}) {
            const QByteArray before = fileBytes();
            d->SetStringForPrinting(QString::fromLatin1(line));
            ASSERT_EQ(d->PrintString(), 0) << line;
            // The print reaches the file with the program's next drawing.
            EXPECT_TRUE(QTest::qWaitFor([&] { const QByteArray now = fileBytes(); return !now.isEmpty() && now != before; }, 10000))
                << line;
        }
        ASSERT_EQ(emulator.stop(), 0);

        QFile file(paper);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (QLatin1String(suffix) == QLatin1String("pdf")) {
            EXPECT_TRUE(bytes.startsWith("%PDF"));
            continue;
        }
        // The picture is the tape of the state file, dot for dot.
        const auto engine = emu::Engine::shared(emulator.stateFile());
        ASSERT_TRUE(engine && engine->isOpen());
        QImage expected;
        ASSERT_TRUE(engine->transact(
            [&](emu::Store &s) { expected = emu::tape::render(s, engine->profile(), emu::tapeItems(s)).image; }));
        ASSERT_FALSE(expected.isNull());
        const QImage written = QImage::fromData(bytes, "PNG");
        EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
    }
}

// A slow register answers after the client gave up and set the line to another rate: on a
// real line that answer is noise, so the client at the new rate never takes it for an answer.
TEST(EmulatorProgram, ALateAnswerIsLostWhenTheLineRateChanged)
{
    EmulatorProcess::Options o;
    o.serial = true;
    o.baud = 115200;
    o.delayMs = 1500;
    EmulatorProcess emulator(o);
    QString error;
    ASSERT_TRUE(emulator.start(&error)) << error.toStdString();
    TZelmar d;
    d.SetConnectionType(kConnectionSerial);
    d.SetComNumber(emulator.comNumber());
    d.SetMaxCommandSendCount(1);
    d.SetMaxAnswerReadCount(1);
    d.SetPassword(30);
    d.SetBaudRate(6); // 115200, the register's rate, but too impatient
    d.SetTimeout(300);
    EXPECT_NE(d.GetDeviceMetrics(), 0);
    d.Disconnect();
    d.SetBaudRate(1); // 4800: the late answer arrives while the client listens here
    d.SetTimeout(3000);
    EXPECT_NE(d.GetDeviceMetrics(), 0) << "an answer sent at 115200 was read at 4800";
    d.Disconnect();
    // At its own rate, given the time, it answers.
    d.SetBaudRate(6);
    d.SetTimeout(5000);
    EXPECT_EQ(d.GetDeviceMetrics(), 0) << d.ResultCodeDescription().toStdString();
}

bool PortListed(const QString &Path)
{
    for (const portmap::PortEntry &e : portmap::AvailablePorts())
        if (e.Path == Path)
            return true;
    return false;
}

// A register killed outright leaves its link behind; a terminal that later gets its line's
// node is not listed as its port, and the next register on the path takes the link over.
TEST(EmulatorProgram, AKilledRegistersLineIsNotListedAndTheNextStartTakesItsLinkOver)
{
    QTemporaryDir dir;
    EmulatorProcess::Options o;
    o.serial = true;
    o.serialPath = dir.path() + QStringLiteral("/ttyRegister");
    o.stateFile = dir.path() + QStringLiteral("/register.sqlite");
    auto first = std::make_unique<EmulatorProcess>(o);
    QString error;
    ASSERT_TRUE(first->start(&error)) << error.toStdString();
    const QString node = QFileInfo(o.serialPath).symLinkTarget();
    ASSERT_FALSE(node.isEmpty());
    ASSERT_TRUE(PortListed(o.serialPath));
    ASSERT_EQ(::kill(pid_t(first->pid()), SIGKILL), 0);
    first->waitForExit();
    ASSERT_TRUE(QFileInfo(o.serialPath).isSymLink()) << "a killed register cannot remove its link";

    // Another program's terminals, one of them (most likely the first) on the freed node.
    std::vector<int> terminals;
    for (int i = 0; i < 8; ++i) {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(master, 0);
        ::grantpt(master);
        ::unlockpt(master);
        terminals.push_back(master);
        if (QString::fromLocal8Bit(::ptsname(master)) == node)
            break;
    }
    EXPECT_FALSE(PortListed(o.serialPath));
    EXPECT_EQ(portmap::PortForPath(o.serialPath), 0) << "the stale port is dropped from the map";

    EmulatorProcess second(o);
    ASSERT_TRUE(second.start(&error)) << error.toStdString();
    EXPECT_TRUE(PortListed(o.serialPath));
    EXPECT_NE(QFileInfo(o.serialPath).symLinkTarget(), node);
    EXPECT_GE(second.comNumber(), portmap::kFirstPort);
    EXPECT_EQ(second.stop(), 0);
    EXPECT_FALSE(QFileInfo(o.serialPath).isSymLink());
    EXPECT_EQ(portmap::PortForPath(o.serialPath), 0) << "a register that ends removes its port";
    for (int master : terminals)
        ::close(master);
}

// A write is answered only once it is in the state file: a register killed outright right after
// its answers has lost none of them, queries between the writes notwithstanding.
TEST(EmulatorProgram, AKilledRegisterKeepsEveryWriteItAnswered)
{
    QTemporaryDir dir;
    EmulatorProcess::Options o;
    o.tcp = true;
    o.stateFile = dir.path() + QStringLiteral("/register.sqlite");
    auto first = std::make_unique<EmulatorProcess>(o);
    QString error;
    ASSERT_TRUE(first->start(&error)) << error.toStdString();
    auto d = tcpDriver(first->tcpPort());
    d->SetTableNumber(17);
    d->SetRowNumber(1);
    d->SetFieldNumber(66);
    ASSERT_EQ(d->ReadTable(), 0);
    int value = d->ValueOfFieldInteger();
    for (int i = 0; i < 25; ++i) {
        value = value % 11 + 1;
        d->SetValueOfFieldInteger(value);
        ASSERT_EQ(d->WriteTable(), 0);
        ASSERT_EQ(d->GetShortECRStatus(), 0);
    }
    value = value % 11 + 1;
    d->SetValueOfFieldInteger(value);
    ASSERT_EQ(d->WriteTable(), 0);
    ASSERT_EQ(::kill(pid_t(first->pid()), SIGKILL), 0);
    first->waitForExit();
    d->Disconnect();

    EmulatorProcess second(o);
    ASSERT_TRUE(second.start(&error)) << error.toStdString();
    auto again = tcpDriver(second.tcpPort());
    again->SetTableNumber(17);
    again->SetRowNumber(1);
    again->SetFieldNumber(66);
    ASSERT_EQ(again->ReadTable(), 0);
    EXPECT_EQ(again->ValueOfFieldInteger(), value);
}

TEST(EmulatorProgram, SignalsStopItCleanlyWithItsStateKept)
{
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        QTemporaryDir dir;
        EmulatorProcess::Options o;
        o.tcp = true;
        o.serial = true;
        o.stateFile = dir.path() + QStringLiteral("/register.sqlite");
        auto first = std::make_unique<EmulatorProcess>(o);
        QString error;
        ASSERT_TRUE(first->start(&error)) << error.toStdString();
        const QString link = first->serialPath();
        ASSERT_TRUE(QFileInfo(link).isSymLink());

        auto d = tcpDriver(first->tcpPort());
        ASSERT_EQ(d->Connect(), 0);
        d->SetPortNumber(1);
        d->SetTimeout(321);
        d->SetBaudRate(5);
        d->SetTCPPort(4000);
        ASSERT_EQ(d->SetExchangeParam(), 0);
        d->Disconnect();

        ASSERT_EQ(::kill(pid_t(first->pid()), signal), 0);
        EXPECT_EQ(first->waitForExit(), 0);
        EXPECT_TRUE(first->output().contains(QStringLiteral("stopped")));
        EXPECT_FALSE(QFileInfo(link).isSymLink()) << "the serial link is removed";

        EmulatorProcess second(o);
        ASSERT_TRUE(second.start(&error)) << error.toStdString();
        auto again = tcpDriver(second.tcpPort());
        ASSERT_EQ(again->Connect(), 0);
        again->SetPortNumber(1);
        ASSERT_EQ(again->GetExchangeParam(), 0);
        EXPECT_EQ(again->Timeout(), 321);
        EXPECT_EQ(again->BaudRate(), 5);
        EXPECT_EQ(again->TCPPort(), 4000);
    }
}
