// register-emulator: one virtual register served over TCP, a serial line and UDP announcements.
#include "common/VersionInfo.h"
#include "emulator/engine/Engine.h"
#include "emulator/engine/MarkingServer.h"
#include "emulator/engine/OfdSender.h"
#include "emulator/engine/StatusState.h"
#include "emulator/ofd/OfdServer.h"
#include "emulator/payments/PaymentServer.h"
#include "emulator/server/Announcer.h"
#include "emulator/server/CashControlSender.h"
#include "emulator/server/Options.h"
#include "emulator/server/PaperFile.h"
#include "emulator/server/SerialServer.h"
#include "emulator/server/TcpServer.h"
#include "emulator/store/Store.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QNetworkInterface>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One byte per stop signal travels from the handler through [1] to the event loop reading [0].
int g_signalPipe[2] = {-1, -1};

// The handler only writes one byte, which write() may do inside a signal handler; its result is
// ignored because nothing can be done about it here.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// SIGINT and SIGTERM end the event loop, so that everything is closed in order.
bool watchStopSignals(QCoreApplication &app)
{
    // On failure no handler is installed yet, so the process keeps the default signal behaviour.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char c;
        // Reading the byte keeps the notifier from firing again; quit() makes app.exec() return so
        // the scoped servers are destroyed in turn. A signal before exec() leaves its byte
        // waiting, so the loop quits as soon as it starts.
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &c, 1);
        app.quit();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // Calls interrupted by the signal resume instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    // A write to a peer that has gone returns an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

void say(const QString &line)
{
    // Flushed each line, so a program reading stdout through a pipe sees each report at once.
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

void fail(const QString &text) { std::fprintf(stderr, "register-emulator: %s\n", qPrintable(text)); }

// The address a datagram names: the one listened on, or this computer's first network address
// when listening on every interface.
} // namespace

// Exit codes: 0 for a normal end or an option request such as help, 2 for bad options, 1 for any
// failure to start.
int main(int argc, char **argv)
{
    // Drawing the paper needs fonts, which only a graphical application has; it draws off screen.
    const bool drawsPaper = emu::wantsPaperFile(argc, argv);
    // A platform the user set in the environment is kept.
    if (drawsPaper && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> application =
        drawsPaper ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication &app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("register-emulator"));
    QCoreApplication::setApplicationVersion(GetFileVersionInfoStr());
    emu::ServerOptions options;
    // Options are parsed from the application's own argument list, so the application has to exist
    // first.
    switch (emu::parseServerOptions(QCoreApplication::arguments(), &options)) {
    case emu::ParseOutcome::ExitOk:
        return 0;
    case emu::ParseOutcome::ExitError:
        return 2;
    case emu::ParseOutcome::Run:
        break;
    }
    if (!watchStopSignals(app)) {
        fail(QStringLiteral("cannot watch signals"));
        return 1;
    }

    // A stand-in OFD alone opens no register.
    const bool servesRegister = options.tcpPort >= 0 || !options.serialPath.isEmpty();
    std::shared_ptr<emu::Engine> engine;
    if (servesRegister || options.replaceFn || options.paymentsPort >= 0 || !options.cashControlHost.isEmpty())
        engine = emu::Engine::shared(options.stateFile, options.model);
    if (engine && !engine->isOpen()) {
        fail(QStringLiteral("state %1: %2").arg(engine->stateFile(), engine->error()));
        return 1;
    }
    if (engine) {
        say(QStringLiteral("state %1").arg(engine->stateFile()));
        engine->setBusyReceipts(options.busyReceipts, options.busyEvery);
    }
    if (engine && (!options.markingCodes.isEmpty() || !options.markingFault.isEmpty())) {
        // Both marking settings go in one transaction; a new fault clears any reason stored with
        // an earlier one.
        engine->transact([&](emu::Store &s) {
            if (!options.markingCodes.isEmpty())
                s.setValue(emu::marking::kServerFile, options.markingCodes);
            if (!options.markingFault.isEmpty()) {
                s.setValue(emu::marking::kServerFault, options.markingFault);
                s.removeValue(emu::marking::kServerReason);
            }
        });
    }
    if (engine && options.ofdRemote)
        engine->ofdSender().setRemoteHostsAllowed(true);
    // Replacing the fiscal storage prints the new serial and archive, and ends the run with 0 when
    // nothing else was asked to serve.
    if (engine && options.replaceFn) {
        QString archive, serial, error;
        if (!engine->replaceFiscalStorage(&archive, &serial, &error)) {
            fail(QStringLiteral("replacing the fiscal storage: %1").arg(error));
            return 1;
        }
        say(QStringLiteral("fn %1 archive %2").arg(serial, archive));
        if (!servesRegister && options.ofdPort < 0 && options.paymentsPort < 0 && options.cashControlHost.isEmpty())
            return 0;
    }

    // Everything declared in this block is destroyed at its closing brace in reverse order, before
    // the engine is released below.
    int exitCode = 0;
    {
        std::unique_ptr<emu::TcpServer> tcp;
        std::unique_ptr<emu::SerialServer> serial;
        std::unique_ptr<emu::Announcer> announcer;
        std::unique_ptr<emu::ofd::OfdServer> ofdServer;
        std::unique_ptr<emu::payments::PaymentServer> paymentServer;
        QString error;
        // A negative port leaves TCP off; port 0 lets the system choose, which the report shows as
        // the port actually bound.
        if (options.tcpPort >= 0) {
            tcp = std::make_unique<emu::TcpServer>(engine, options.faults);
            if (!tcp->listen(options.bindAddress, quint16(options.tcpPort), &error)) {
                fail(QStringLiteral("tcp %1:%2: %3").arg(options.bindAddress.toString()).arg(options.tcpPort).arg(error));
                return 1;
            }
            say(QStringLiteral("tcp %1:%2").arg(tcp->serverAddress().toString()).arg(tcp->serverPort()));
        }
        if (!options.serialPath.isEmpty()) {
            serial = std::make_unique<emu::SerialServer>(engine, options.faults);
            if (!serial->start(options.serialPath, options.baud, &error)) {
                fail(QStringLiteral("serial %1: %2").arg(options.serialPath, error));
                return 1;
            }
            // The report gives the link path, the port number the map gave (0 when the map is
            // full) and the slave name.
            say(QStringLiteral("serial %1 COM%2 %3").arg(options.serialPath).arg(serial->portNumber()).arg(serial->slaveName()));
        }
        QString why;
        const QString announced =
            options.announce ? emu::Announcer::addressToAnnounce(options.bindAddress, options.announceTo, &why) : QString();
        // An address that cannot be announced is only a warning: the run goes on without
        // announcements.
        if (options.announce && announced.isEmpty())
            fail(QStringLiteral("warning: ") + why);
        if (!announced.isEmpty()) {
            QString serialNumber;
            // The announced datagram carries the register's serial number, read from the store in
            // a transaction of its own.
            engine->transact([&serialNumber](emu::Store &s) { serialNumber = s.strValue(emu::key::serialNumber); });
            announcer = std::make_unique<emu::Announcer>(
                emu::Announcer::datagramFor(serialNumber, announced, tcp->serverPort()), options.announceTo,
                options.announcePort);
            announcer->start();
            say(QStringLiteral("announce %1:%2").arg(options.announceTo.toString()).arg(options.announcePort));
        }
        if (options.ofdPort >= 0) {
            ofdServer = std::make_unique<emu::ofd::OfdServer>();
            // Silent mode wins over a refusal code; a refusal code of 0 leaves the server's
            // default mode.
            if (options.ofdSilent)
                ofdServer->setMode(emu::ofd::AnswerMode::Silent);
            else if (options.ofdRefuseCode != 0)
                ofdServer->setMode(emu::ofd::AnswerMode::Refuse, options.ofdRefuseCode);
            ofdServer->setReport(say);
            if (!ofdServer->listen(options.bindAddress, quint16(options.ofdPort), &error)) {
                fail(QStringLiteral("ofd %1:%2: %3").arg(options.bindAddress.toString()).arg(options.ofdPort).arg(error));
                return 1;
            }
            say(QStringLiteral("ofd %1:%2").arg(ofdServer->serverAddress().toString()).arg(ofdServer->serverPort()));
        }
        if (options.paymentsPort >= 0) {
            paymentServer = std::make_unique<emu::payments::PaymentServer>(engine);
            paymentServer->setReport(say);
            if (!paymentServer->listen(options.bindAddress, quint16(options.paymentsPort), &error)) {
                fail(QStringLiteral("payments %1:%2: %3").arg(options.bindAddress.toString()).arg(options.paymentsPort).arg(error));
                return 1;
            }
            say(QStringLiteral("payments %1:%2").arg(paymentServer->serverAddress().toString()).arg(paymentServer->serverPort()));
        }
        std::unique_ptr<emu::CashControlSender> cashControl;
        if (!options.cashControlHost.isEmpty()) {
            cashControl = std::make_unique<emu::CashControlSender>(engine, options.cashControlHost, options.cashControlPort);
            cashControl->start();
            say(QStringLiteral("cashcontrol %1:%2").arg(options.cashControlHost).arg(options.cashControlPort));
        }
        std::unique_ptr<emu::PaperFile> paper;
        QString paperError;
        // Called only after paper is made, since it dereferences it.
        const auto drawPaper = [&paper, &paperError] {
            QString error;
            if (paper->update(&error)) {
                paperError.clear();
            } else if (error != paperError) { // each new failure once, not every second
                paperError = error;
                fail(QStringLiteral("paper %1").arg(error));
            }
        };
        QTimer paperTimer;
        if (!options.paperFile.isEmpty()) {
            paper = std::make_unique<emu::PaperFile>(engine, options.paperFile);
            drawPaper();
            // The paper is redrawn every half second while the loop runs.
            paperTimer.setInterval(500);
            QObject::connect(&paperTimer, &QTimer::timeout, &app, drawPaper);
            paperTimer.start();
            say(QStringLiteral("paper %1").arg(options.paperFile));
        }
        // Printed only after every requested service has started, so a controlling program can
        // wait for this line.
        say(QStringLiteral("ready"));
        exitCode = app.exec();
        if (paper)
            drawPaper(); // what was printed last is on the paper too
    }
    // Every command was committed when it was answered; closing the engine closes the file.
    engine.reset();
    // Printed after the engine is released, so the state file is closed by the time this line
    // appears.
    say(QStringLiteral("stopped"));
    return exitCode;
}
