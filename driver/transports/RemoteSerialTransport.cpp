#include "driver/transports/RemoteSerialTransport.h"

#include "common/ComPort.h"
#include "driver/core/ResultCodes.h"
#include "driver/transports/PrintServer.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace zelmar {

namespace {

// Telnet (RFC 854) and its serial port option (RFC 2217).
constexpr uchar kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250, kSe = 240;
constexpr uchar kBinary = 0, kSuppressGoAhead = 3, kComPort = 44;
constexpr uchar kSetBaudRate = 1, kSetDataSize = 2, kSetParity = 3, kSetStopSize = 4;
constexpr uchar kDataBits8 = 8, kParityNone = 1, kStopBits1 = 1;
// What the server says to a user it turns away, and how long it may take to say it.
const QByteArray kInUse = "already in use";
constexpr int kSettleMs = 300;

ConnectionSettings serverSettings(const ConnectionSettings &settings)
{
    ConnectionSettings s = settings;
    s.useIPAddress = false;
    s.tcpPort = settings.comNumber >= 1 && settings.comNumber <= 256 ? printserver::basePort() + settings.comNumber : 0;
    return s;
}

} // namespace

RemoteSerialTransport::RemoteSerialTransport(const ConnectionSettings &settings)
    : TcpTransport(serverSettings(settings)),
      m_speed(SerialTransport::speedForIndex(settings.baudRate) != 0 ? unsigned(IntToBaudRate(settings.baudRate)) : 0)
{
}

RemoteSerialTransport::~RemoteSerialTransport() { close(); }

int RemoteSerialTransport::open()
{
    if (m_speed == 0)
        return kBadParameter;
    m_state = State::Data;
    m_answered.clear();
    if (const int rc = TcpTransport::open(); rc != kOk)
        return rc;
    // A user the server takes hears its telnet options and nothing more; one it turns away
    // hears why and is disconnected.
    QByteArray heard;
    QDeadlineTimer deadline(kSettleMs * 4);
    for (;;) {
        pollfd p{fd(), POLLIN, 0};
        if (::poll(&p, 1, int(std::max<qint64>(0, deadline.remainingTime()))) <= 0)
            break;
        char buffer[512];
        const ssize_t n = ::recv(fd(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0) {
            close();
            return kPortBusy;
        }
        heard += filter(buffer, long(n));
        if (heard.contains(kInUse)) {
            close();
            return kPortBusy;
        }
        deadline = QDeadlineTimer(std::min<qint64>(deadline.remainingTime(), kSettleMs));
    }
    QByteArray speed(4, '\0');
    for (int i = 0; i < 4; ++i)
        speed[i] = char((m_speed >> (24 - 8 * i)) & 0xFF);
    const QByteArray setup = QByteArray() + char(kIac) + char(kWill) + char(kComPort) + serialOption(kSetBaudRate, speed)
        + serialOption(kSetDataSize, QByteArray(1, char(kDataBits8))) + serialOption(kSetParity, QByteArray(1, char(kParityNone)))
        + serialOption(kSetStopSize, QByteArray(1, char(kStopBits1)));
    m_answered.insert(kWill << 8 | kComPort);
    if (!sendRaw(setup)) {
        close();
        return kLinkClosed;
    }
    return kOk;
}

// IAC SB COM-PORT-OPTION command value IAC SE, the value's own IAC doubled.
QByteArray RemoteSerialTransport::serialOption(uchar command, const QByteArray &value) const
{
    QByteArray out = QByteArray() + char(kIac) + char(kSb) + char(kComPort) + char(command);
    for (const char c : value) {
        out += c;
        if (uchar(c) == kIac)
            out += c;
    }
    return out + char(kIac) + char(kSe);
}

bool RemoteSerialTransport::sendRaw(const QByteArray &bytes)
{
    qsizetype done = 0;
    const QDeadlineTimer deadline(5000);
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd(), bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        pollfd p{fd(), POLLOUT, 0};
        if (deadline.hasExpired() || ::poll(&p, 1, int(deadline.remainingTime())) <= 0)
            return false;
    }
    return true;
}

// The whole chunk goes, its IAC bytes doubled; the chunk counts as written.
long RemoteSerialTransport::writeSome(const char *data, long size)
{
    QByteArray escaped;
    escaped.reserve(size + 8);
    for (long i = 0; i < size; ++i) {
        escaped += data[i];
        if (uchar(data[i]) == kIac)
            escaped += data[i];
    }
    if (!sendRaw(escaped)) {
        errno = EPIPE;
        return -1;
    }
    return size;
}

long RemoteSerialTransport::readSome(char *data, long size)
{
    char raw[4096];
    const ssize_t n = ::recv(fd(), raw, size_t(std::min<long>(size, long(sizeof raw))), MSG_DONTWAIT);
    if (n <= 0)
        return long(n);
    const QByteArray bytes = filter(raw, long(n));
    if (bytes.isEmpty()) {
        errno = EAGAIN; // only telnet talk: no byte of the line yet
        return -1;
    }
    std::copy(bytes.begin(), bytes.end(), data); // never more than came in
    return long(bytes.size());
}

// What is queued now is dropped; its telnet commands still pass through the filter.
void RemoteSerialTransport::discardInput()
{
    char raw[4096];
    for (int reads = 0; reads < 64; ++reads) {
        const ssize_t n = ::recv(fd(), raw, sizeof raw, MSG_DONTWAIT);
        if (n <= 0)
            return;
        filter(raw, long(n));
    }
}

QByteArray RemoteSerialTransport::filter(const char *data, long size)
{
    QByteArray out;
    for (long i = 0; i < size; ++i) {
        const uchar c = uchar(data[i]);
        switch (m_state) {
        case State::Data:
            if (c == kIac)
                m_state = State::Command;
            else
                out += char(c);
            break;
        case State::Command:
            if (c == kIac) {
                out += char(c); // a doubled IAC is a byte of the line
                m_state = State::Data;
            } else if (c == kWill || c == kWont || c == kDo || c == kDont) {
                m_verb = c;
                m_state = State::Option;
            } else if (c == kSb) {
                m_state = State::Sub;
            } else {
                m_state = State::Data; // a command of two bytes
            }
            break;
        case State::Option:
            answerOption(m_verb, c);
            m_state = State::Data;
            break;
        case State::Sub: // the server's notifications are not needed
            if (c == kIac)
                m_state = State::SubCommand;
            break;
        case State::SubCommand:
            m_state = c == kSe ? State::Data : State::Sub;
            break;
        }
    }
    return out;
}

// Binary both ways, no go-ahead, the serial port option; everything else is declined. Each
// request is answered once, so that two sides never keep answering each other.
void RemoteSerialTransport::answerOption(uchar verb, uchar option)
{
    if (verb == kWont || verb == kDont)
        return;
    const bool wanted = option == kBinary || option == kSuppressGoAhead || (verb == kDo && option == kComPort);
    const uchar reply = verb == kDo ? (wanted ? kWill : kWont) : (wanted ? kDo : kDont);
    if (m_answered.contains(reply << 8 | option))
        return;
    m_answered.insert(reply << 8 | option);
    sendRaw(QByteArray() + char(kIac) + char(reply) + char(option));
}

} // namespace zelmar
