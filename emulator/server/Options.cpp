/*
 * Reads the register-emulator's command line into a ServerOptions with QCommandLineParser,
 * checking each value's range or form as it is read and printing every error on stderr.
 * parseServerOptions declares the options, handles parse errors, help, version and stray arguments
 * first, then fills the fields one by one, and only after all of them checks the rules that join
 * several options. Fields not given keep the defaults of ServerOptions; on ExitError the struct
 * may already be partly filled. wantsPaperFile scans the raw argv with plain string compares, so
 * it needs no Qt application object and can run before one is created.
 */
#include "emulator/server/Options.h"

#include "common/StrictConvert.h"
#include "emulator/engine/MarkingServer.h"
#include "emulator/server/CashControlSender.h"
#include "emulator/server/SerialServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace emu {

namespace {

// The help text's opening paragraph. It is turned into a QString with fromLatin1, so it has to
// stay in Latin-1 to print as written.
const char kDescription[] =
    "Serves one virtual fiscal register over TCP and a serial line (a pseudo-terminal), and\n"
    "announces it on the network. Every link and every program that opens the same state file\n"
    "sees one register; each command is one transaction in the state file.\n"
    "\n"
    "At least one of --tcp and --serial is needed. When everything is set up the program prints\n"
    "one line per link (\"tcp ADDRESS:PORT\", \"serial PATH COMn SLAVE\", \"announce ADDRESS:PORT\")\n"
    "and then \"ready\". SIGINT and SIGTERM stop it; it prints \"stopped\" and exits with 0.\n"
    "\n"
    "--ofd runs a stand-in OFD, alone or beside the register: it answers every document a\n"
    "register sends with a ticket (\"ofd ADDRESS:PORT\" is printed at start). A register sends its\n"
    "documents to the OFD server and port of its OFD table. --replace-fn installs a new fiscal\n"
    "storage; the old one's archive is kept in a file beside the state file. --payments runs a\n"
    "stand-in payment processing server for payments by QR code.";

// Every message goes to stderr with the program's prefix and a newline; qPrintable converts the
// text to the local 8-bit encoding first.
void printError(const QString &text)
{
    std::fprintf(stderr, "register-emulator: %s\n", qPrintable(text));
}

// Strictly parses the option's value within [min, max]; for example "--tcp 70000" prints "--tcp:
// '70000' is not a number from 0 to 65535". It returns false after printing, so each caller only
// has to return ExitError.
bool readInt(const QCommandLineParser &p, const QString &name, qint64 min, qint64 max, qint64 *value)
{
    if (!TryStrToIntRangeStrict(p.value(name), min, max, value)) {
        printError(QStringLiteral("--%1: '%2' is not a number from %3 to %4").arg(name, p.value(name)).arg(min).arg(max));
        return false;
    }
    return true;
}

// QHostAddress::setAddress takes only a literal IPv4 or IPv6 address, so host names are refused
// here. *address is written only on success.
bool readAddress(const QCommandLineParser &p, const QString &name, QHostAddress *address)
{
    QHostAddress a;
    if (!a.setAddress(p.value(name))) {
        printError(QStringLiteral("--%1: '%2' is not an IP address").arg(name, p.value(name)));
        return false;
    }
    *address = a;
    return true;
}

} // namespace

// argv[0], the program name, is skipped. Both "--paper FILE" and "--paper=FILE" match; 8 is the
// length of "--paper=". Whether a usable file name follows is checked later, by
// parseServerOptions.
bool wantsPaperFile(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--paper") == 0 || std::strncmp(argv[i], "--paper=", 8) == 0)
            return true;
    return false;
}

// The order matters: help and version win over any bad value, and the checks that join options run
// only after every field is filled, so the order of options on the command line does not matter.
ParseOutcome parseServerOptions(const QStringList &arguments, ServerOptions *o)
{
    QCommandLineParser p;
    p.setApplicationDescription(QString::fromLatin1(kDescription));
    p.addHelpOption();
    p.addVersionOption();
    p.addOptions({
        {QStringLiteral("tcp"), QStringLiteral("Serve TCP connections on PORT (0: any free port, printed at start)."), QStringLiteral("PORT")},
        {QStringLiteral("bind"), QStringLiteral("Listen on ADDRESS instead of 127.0.0.1 (0.0.0.0: every interface)."), QStringLiteral("ADDRESS")},
        {QStringLiteral("serial"), QStringLiteral("Create a pseudo-terminal, make PATH a symbolic link to it and add PATH to the driver's port map."), QStringLiteral("PATH")},
        {QStringLiteral("baud"), QStringLiteral("The serial line's rate in bits per second: 2400 ... 921600 (default 115200). The register answers only when the client set the line to it."), QStringLiteral("RATE")},
        {QStringLiteral("announce"), QStringLiteral("Send \"SN=<serial>;IP=<address>; port=<tcp port>\" once a second by UDP (needs --tcp).")},
        {QStringLiteral("announce-to"), QStringLiteral("Send the announcements to ADDRESS (default 127.0.0.1; 255.255.255.255 for the local network)."), QStringLiteral("ADDRESS")},
        {QStringLiteral("announce-port"), QStringLiteral("Send the announcements to UDP PORT (default 16327)."), QStringLiteral("PORT")},
        {QStringLiteral("state"), QStringLiteral("The register's state file (default: the per-user virtual register's)."), QStringLiteral("FILE")},
        {QStringLiteral("model"), QStringLiteral("The model profile of a new state file (default: the built-in default model)."), QStringLiteral("NAME")},
        {QStringLiteral("delay"), QStringLiteral("Fault: every answer waits MS milliseconds."), QStringLiteral("MS")},
        {QStringLiteral("drop-after"), QStringLiteral("Fault: on each link, the frame after the first N is not answered and the link is dropped (a TCP connection is closed; the serial line just stays silent)."), QStringLiteral("N")},
        {QStringLiteral("corrupt-every"), QStringLiteral("Fault: on each link, every N-th answer goes out with a broken checksum."), QStringLiteral("N")},
        {QStringLiteral("busy-receipts"), QStringLiteral("Fault: the first N receipt and report commands answer busy (80; 50 for the closing of a fiscal storage receipt) and change nothing."), QStringLiteral("N")},
        {QStringLiteral("busy-every"), QStringLiteral("Fault: after those, every N-th receipt or report command answers busy once (1: all of them)."), QStringLiteral("N")},
        {QStringLiteral("ofd"), QStringLiteral("Run a stand-in OFD on TCP PORT (0: any free port, printed at start)."), QStringLiteral("PORT")},
        {QStringLiteral("ofd-refuse"), QStringLiteral("The stand-in OFD refuses every document with the operator's error CODE (1 to 6)."), QStringLiteral("CODE")},
        {QStringLiteral("ofd-silent"), QStringLiteral("The stand-in OFD reads documents and answers nothing.")},
        {QStringLiteral("ofd-remote"), QStringLiteral("Let the register send its documents to an OFD on another computer (by default only this computer's OFD is reached).")},
        {QStringLiteral("payments"), QStringLiteral("Run a stand-in payment processing server (HTTP, JSON) on PORT (0: any free port; \"payments ADDRESS:PORT\" is printed at start); its payments are kept in the state file."), QStringLiteral("PORT")},
        {QStringLiteral("cashcontrol"), QStringLiteral("Send every line the register prints to a CashControl receiver at HOST:PORT over TCP (code page 866, CR LF after each line)."), QStringLiteral("HOST:PORT")},
        {QStringLiteral("paper"), QStringLiteral("Keep the paper tape drawn as paper in FILE (PNG, or PDF when FILE ends in .pdf), written again whenever the register prints."), QStringLiteral("FILE")},
        {QStringLiteral("marking-codes"), QStringLiteral("The marking server the register asks about codes answers from FILE (JSON: the storage's keys, the codes it knows with their statuses); kept in the state."), QStringLiteral("FILE")},
        {QStringLiteral("marking-fault"), QStringLiteral("Fault of the marking server, kept in the state: timeout (no answer), answer-error[:REASON] (an answer the register cannot read, REASON 1 to 5 or 7), none."), QStringLiteral("FAULT")},
        {QStringLiteral("replace-fn"), QStringLiteral("Install a new, unregistered fiscal storage, keeping the old one's archive in a file beside the state file (prints \"fn SERIAL archive FILE\"). Without --tcp or --serial the program then ends.")},
    });
    // parse fails on an unknown option or an option that lacks its value; errorText names the
    // problem.
    if (!p.parse(arguments)) {
        printError(p.errorText());
        return ParseOutcome::ExitError;
    }
    // Checked before any value, so "--help --tcp x" prints help and exits with ExitOk.
    if (p.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(p.helpText()), stdout);
        return ParseOutcome::ExitOk;
    }
    if (p.isSet(QStringLiteral("version"))) {
        std::fputs(qPrintable(QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                              QCoreApplication::applicationVersion())),
                   stdout);
        return ParseOutcome::ExitOk;
    }
    // The program takes no positional arguments; only the first stray one is named.
    if (!p.positionalArguments().isEmpty()) {
        printError(QStringLiteral("unexpected argument '%1'").arg(p.positionalArguments().first()));
        return ParseOutcome::ExitError;
    }
    // v is reused by every readInt; each field is assigned only after its check passes.
    qint64 v = 0;
    if (p.isSet(QStringLiteral("tcp"))) {
        // 0 is allowed and means any free port; the -1 default stays when --tcp is absent and
        // means no TCP server.
        if (!readInt(p, QStringLiteral("tcp"), 0, 65535, &v))
            return ParseOutcome::ExitError;
        o->tcpPort = int(v);
    }
    if (p.isSet(QStringLiteral("bind")) && !readAddress(p, QStringLiteral("bind"), &o->bindAddress))
        return ParseOutcome::ExitError;
    // An empty path means no serial link; the rules at the end rely on that.
    o->serialPath = p.value(QStringLiteral("serial"));
    if (p.isSet(QStringLiteral("baud"))) {
        // The range check rejects text and out-of-range numbers; speedFor then returns 0 for any
        // rate outside its table, so 1200 passes readInt but is refused here.
        if (!readInt(p, QStringLiteral("baud"), 1, 921600, &v))
            return ParseOutcome::ExitError;
        if (SerialServer::speedFor(int(v)) == 0) {
            printError(QStringLiteral("--baud: %1 is not one of 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600").arg(v));
            return ParseOutcome::ExitError;
        }
        o->baud = int(v);
    }
    // A flag without a value: only its presence counts.
    o->announce = p.isSet(QStringLiteral("announce"));
    if (p.isSet(QStringLiteral("announce-to")) && !readAddress(p, QStringLiteral("announce-to"), &o->announceTo))
        return ParseOutcome::ExitError;
    if (p.isSet(QStringLiteral("announce-port"))) {
        // Unlike --tcp, port 0 is refused: the announcements need a real destination port.
        if (!readInt(p, QStringLiteral("announce-port"), 1, 65535, &v))
            return ParseOutcome::ExitError;
        o->announcePort = quint16(v);
    }
    o->stateFile = p.value(QStringLiteral("state"));
    o->model = p.value(QStringLiteral("model"));
    if (p.isSet(QStringLiteral("delay"))) {
        // Up to 600000 ms, that is ten minutes per answer.
        if (!readInt(p, QStringLiteral("delay"), 0, 600000, &v))
            return ParseOutcome::ExitError;
        o->faults.delayMs = int(v);
    }
    if (p.isSet(QStringLiteral("drop-after"))) {
        // The INT32_MAX bounds keep the int conversions below from overflowing.
        if (!readInt(p, QStringLiteral("drop-after"), 1, INT32_MAX, &v))
            return ParseOutcome::ExitError;
        o->faults.dropAfter = int(v);
    }
    if (p.isSet(QStringLiteral("corrupt-every"))) {
        if (!readInt(p, QStringLiteral("corrupt-every"), 1, INT32_MAX, &v))
            return ParseOutcome::ExitError;
        o->faults.corruptEvery = int(v);
    }
    if (p.isSet(QStringLiteral("busy-receipts"))) {
        // busy-receipts may be 0 (no leading busy answers), while busy-every must be at least 1:
        // with 1 every receipt or report command answers busy once.
        if (!readInt(p, QStringLiteral("busy-receipts"), 0, INT32_MAX, &v))
            return ParseOutcome::ExitError;
        o->busyReceipts = int(v);
    }
    if (p.isSet(QStringLiteral("busy-every"))) {
        if (!readInt(p, QStringLiteral("busy-every"), 1, INT32_MAX, &v))
            return ParseOutcome::ExitError;
        o->busyEvery = int(v);
    }
    if (p.isSet(QStringLiteral("ofd"))) {
        if (!readInt(p, QStringLiteral("ofd"), 0, 65535, &v))
            return ParseOutcome::ExitError;
        o->ofdPort = int(v);
    }
    if (p.isSet(QStringLiteral("ofd-refuse"))) {
        // 0 is kept for "answer with tickets" in ServerOptions, so a refusal code starts at 1.
        if (!readInt(p, QStringLiteral("ofd-refuse"), 1, 6, &v))
            return ParseOutcome::ExitError;
        o->ofdRefuseCode = int(v);
    }
    if (p.isSet(QStringLiteral("payments"))) {
        if (!readInt(p, QStringLiteral("payments"), 0, 65535, &v))
            return ParseOutcome::ExitError;
        o->paymentsPort = int(v);
    }
    // The message is printed here because parseHostPort only reports success or failure.
    if (p.isSet(QStringLiteral("cashcontrol"))
        && !parseHostPort(p.value(QStringLiteral("cashcontrol")), &o->cashControlHost, &o->cashControlPort)) {
        printError(QStringLiteral("--cashcontrol: '%1' is not HOST:PORT").arg(p.value(QStringLiteral("cashcontrol"))));
        return ParseOutcome::ExitError;
    }
    o->ofdSilent = p.isSet(QStringLiteral("ofd-silent"));
    o->ofdRemote = p.isSet(QStringLiteral("ofd-remote"));
    o->replaceFn = p.isSet(QStringLiteral("replace-fn"));
    o->paperFile = p.value(QStringLiteral("paper"));
    o->markingCodes = p.value(QStringLiteral("marking-codes"));
    // The codes file is opened and parsed now so that a missing or malformed file stops the
    // program before anything is served. The parsed data is thrown away; only the path is kept.
    if (!o->markingCodes.isEmpty()) {
        QFile file(o->markingCodes);
        marking::ServerData data;
        QString error;
        // When open fails, error is already set and the || below skips parseServerData, so an
        // unopened file is never read.
        if (!file.open(QIODevice::ReadOnly))
            error = file.errorString();
        if (!error.isEmpty() || !marking::parseServerData(file.readAll(), &data, &error)) {
            printError(QStringLiteral("--marking-codes %1: %2").arg(o->markingCodes, error));
            return ParseOutcome::ExitError;
        }
        // Made absolute so the path names the same file whatever the working directory is when it
        // is used later.
        o->markingCodes = QFileInfo(o->markingCodes).absoluteFilePath();
    }
    // The raw text is kept; fault and reason are parsed only to validate it. When --marking-fault
    // is absent the text stays empty, meaning the state's own fault is left as it is.
    o->markingFault = p.value(QStringLiteral("marking-fault"));
    marking::ServerFault fault;
    int reason = 0;
    if (p.isSet(QStringLiteral("marking-fault")) && !marking::parseFault(o->markingFault, &fault, &reason)) {
        printError(QStringLiteral("--marking-fault: '%1' is not timeout, answer-error[:REASON] or none").arg(o->markingFault));
        return ParseOutcome::ExitError;
    }
    // Refuses an empty value such as "--paper=" and a tape picture with no register to serve; an
    // OFD or payments server alone does not count.
    if (p.isSet(QStringLiteral("paper")) && (o->paperFile.isEmpty() || (o->tcpPort < 0 && o->serialPath.isEmpty()))) {
        printError(QStringLiteral("--paper needs a file name and a register to serve (--tcp or --serial)"));
        return ParseOutcome::ExitError;
    }
    if ((o->ofdRefuseCode != 0 || o->ofdSilent) && o->ofdPort < 0) {
        printError(QStringLiteral("--ofd-refuse and --ofd-silent need --ofd"));
        return ParseOutcome::ExitError;
    }
    if (o->tcpPort < 0 && o->serialPath.isEmpty() && o->ofdPort < 0 && o->paymentsPort < 0 && o->cashControlHost.isEmpty()
        && !o->replaceFn) {
        printError(QStringLiteral("nothing to serve: give --tcp, --serial or both (see --help)"));
        return ParseOutcome::ExitError;
    }
    // The announcements carry the TCP port, so there must be one.
    if (o->announce && o->tcpPort < 0) {
        printError(QStringLiteral("--announce needs --tcp"));
        return ParseOutcome::ExitError;
    }
    return ParseOutcome::Run;
}

} // namespace emu
