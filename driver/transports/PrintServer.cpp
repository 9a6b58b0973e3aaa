#include "driver/transports/PrintServer.h"

#include "driver/core/ResultCodes.h"
#include "driver/settings/DriverSettings.h"
#include "driver/transports/DescriptorTransport.h"
#include "driver/transports/Transport.h"

#include <QDeadlineTimer>

#include <poll.h>
#include <sys/socket.h>

namespace zelmar::printserver {

namespace {

const QString kBasePortKey = QStringLiteral("PrintServer/BasePort");
// After the server's first words, how long it may still take to turn a user away.
constexpr int kSettleMs = 300;
// The most an answer of the administration may hold.
constexpr qsizetype kMaxReply = 256 * 1024;
// What the server says to a user it turns away.
const QByteArray kInUse = "already in use";
const QByteArray kPrompt = "-> ";

// A TCP connection to the server, opened as the driver's TCP links are.
class Line : public TcpTransport {
public:
    Line(const QString &host, int port, int timeoutMs) : TcpTransport(settingsFor(host, port, timeoutMs)) {}
    ~Line() override { close(); }
    int descriptor() const { return fd(); }

    // Reads what comes within Deadline. 1: bytes arrived; 0: nothing came; -1: the peer closed.
    int readSome(QByteArray *into, const QDeadlineTimer &deadline)
    {
        pollfd p{descriptor(), POLLIN, 0};
        const int waited = ::poll(&p, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (waited <= 0)
            return 0;
        char buffer[4096];
        const ssize_t n = ::recv(descriptor(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0)
            return -1;
        into->append(buffer, n);
        return 1;
    }
    bool send(const QByteArray &data) { return ::send(descriptor(), data.constData(), size_t(data.size()), MSG_NOSIGNAL) == data.size(); }

private:
    static ConnectionSettings settingsFor(const QString &host, int port, int timeoutMs)
    {
        ConnectionSettings s;
        s.connectionType = kConnectionTcp;
        s.useIPAddress = false;
        s.computerName = host;
        s.tcpPort = port;
        s.tcpConnectionTimeoutMs = timeoutMs;
        s.timeoutMs = timeoutMs;
        return s;
    }
};

class LineClaim : public PortClaim {
public:
    explicit LineClaim(std::unique_ptr<Line> line) : m_line(std::move(line)) {}
    bool isOpen() const override { return m_line->isOpen(); }

private:
    std::unique_ptr<Line> m_line;
};

int open(const QString &host, int port, int timeoutMs, std::unique_ptr<Line> *line)
{
    if (host.trimmed().isEmpty())
        return kHostNotFound;
    if (port < 1 || port > 65535)
        return kBadParameter;
    auto l = std::make_unique<Line>(host.trimmed(), port, timeoutMs);
    if (const int rc = l->open(); rc != kOk)
        return rc;
    *line = std::move(l);
    return kOk;
}

// Reads up to the administration's next prompt.
int readToPrompt(Line &line, const QDeadlineTimer &deadline, QByteArray *text)
{
    while (!text->endsWith(kPrompt)) {
        const int got = line.readSome(text, deadline);
        if (got < 0)
            return kLinkClosed;
        if (got == 0)
            return kTimeout;
        if (text->size() > kMaxReply)
            return kProtocolError;
    }
    return kOk;
}

} // namespace

int basePort() { return openDriverSettings()->value(kBasePortKey, kDefaultBasePort).toInt(); }

bool setBasePort(int port)
{
    if (port < 1 || port > 65535 - 256)
        return false;
    auto settings = openDriverSettings();
    settings->setValue(kBasePortKey, port);
    settings->sync();
    return settings->status() == QSettings::NoError;
}

bool isRemoteSerial(int connectionType) { return connectionType == kConnectionRemoteSerial1 || connectionType == kConnectionRemoteSerial2; }

int claimPort(const QString &host, int comNumber, int timeoutMs, std::unique_ptr<PortClaim> *claim)
{
    if (comNumber < 1 || comNumber > 256)
        return kBadParameter;
    std::unique_ptr<Line> line;
    if (const int rc = open(host, basePort() + comNumber, timeoutMs, &line); rc != kOk)
        return rc;
    // The server greets a user it takes with its telnet options and says nothing more; one it
    // turns away hears why and is disconnected.
    QByteArray heard;
    QDeadlineTimer deadline(std::max(1, timeoutMs));
    for (;;) {
        const int got = line->readSome(&heard, deadline);
        if (got < 0 || heard.contains(kInUse))
            return kPortBusy;
        if (got == 0)
            break;
        deadline = QDeadlineTimer(std::min<qint64>(deadline.remainingTime(), kSettleMs));
        if (heard.size() > kMaxReply)
            return kProtocolError;
    }
    if (heard.isEmpty())
        return kNoLink; // no port server there
    *claim = std::make_unique<LineClaim>(std::move(line));
    return kOk;
}

int adminCommand(const QString &host, const QByteArray &command, int timeoutMs, QStringList *reply)
{
    std::unique_ptr<Line> line;
    if (const int rc = open(host, basePort(), timeoutMs, &line); rc != kOk)
        return rc;
    const QDeadlineTimer deadline(std::max(1, timeoutMs));
    QByteArray text;
    if (const int rc = readToPrompt(*line, deadline, &text); rc != kOk)
        return rc == kTimeout ? kNoLink : rc;
    text.clear();
    if (!line->send(command + "\r\n"))
        return kLinkClosed;
    if (const int rc = readToPrompt(*line, deadline, &text); rc != kOk)
        return rc;
    line->send("exit\r\n");
    reply->clear();
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString l = QString::fromUtf8(lines[i]).trimmed();
        // The command's echo and the prompts are not the answer.
        if ((i == 0 && l == QString::fromLatin1(command)) || l.isEmpty() || l == QLatin1String("->"))
            continue;
        reply->append(l);
    }
    return kOk;
}

int listPorts(const QString &host, int timeoutMs, QStringList *names)
{
    QStringList reply;
    if (const int rc = adminCommand(host, "showshortport", timeoutMs, &reply); rc != kOk)
        return rc;
    names->clear();
    for (qsizetype i = 1; i < reply.size(); ++i) { // a heading first
        const QString name = reply[i].section(u' ', 0, 0, QString::SectionSkipEmpty);
        if (!name.isEmpty())
            names->append(name);
    }
    return kOk;
}

} // namespace zelmar::printserver
