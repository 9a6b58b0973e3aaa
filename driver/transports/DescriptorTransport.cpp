/*
 * Blocking, time-limited request and answer exchanges over a non-blocking descriptor, shared by a
 * TCP socket link and a serial line link. exchange drops stale input, writes the frame through the
 * subclass's writeSome, then reads through readSome until a whole frame answering the request's
 * command has arrived, and sends again only when nothing came back. TcpTransport and
 * SerialTransport open the descriptor, hand it over with adopt and supply discardInput and
 * writeSome. The serial link claims its port through the PortReservation before opening and gives
 * the claim back in afterClose.
 */
#include "driver/transports/DescriptorTransport.h"

#include "common/PortMap.h"
#include "driver/core/ResultCodes.h"
#include "driver/protocol/Frame.h"
#include "driver/protocol/Message.h"
#include "driver/transports/PortLock.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace zelmar {

namespace {

// poll() that resumes after signals, with the time left.
int pollFor(int fd, short events, int timeoutMs, short *revents)
{
    // The timer lets each poll resumed after a signal wait only for what is left, e.g. timeoutMs
    // 1000 interrupted at 400 ms waits 600 more; past the limit it polls with 0.
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        pollfd p{fd, events, 0};
        const int left = std::max(0, timeoutMs - int(timer.elapsed()));
        const int rc = ::poll(&p, 1, left);
        if (rc < 0 && errno == EINTR)
            continue;
        *revents = p.revents;
        return rc;
    }
}

// The command code of a request frame, or -1 when the frame is too short to hold one.
int commandOf(const QByteArray &frame)
{
    // The command sits little-endian at bytes 3 and 4, e.g. 0x10 0x02 gives 0x0210; readAnswer
    // takes -1 to mean any answer will do.
    constexpr int kBodyStart = 3;
    if (frame.size() < kBodyStart + 2)
        return -1;
    return uchar(frame[kBodyStart]) | (uchar(frame[kBodyStart + 1]) << 8);
}

// One wait of at most PeriodMs that ends no later than Deadline.
int waitWithin(int periodMs, const QDeadlineTimer &deadline)
{
    // For example, 250 ms left with a 1000 ms period gives 250; an expired deadline gives 0, so
    // poll returns at once.
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, periodMs));
}

} // namespace

// --- DescriptorTransport ----------------------------------------------------------------------

DescriptorTransport::DescriptorTransport(const Policy &policy) { setPolicy(policy); }

void DescriptorTransport::setPolicy(const Policy &policy)
{
    m_policy = policy;
    // At least 1 for each, so sendMs is never 0 and exchange always makes one send with one read
    // period.
    m_policy.answerTimeoutMs = std::max(1, m_policy.answerTimeoutMs);
    m_policy.answerReads = std::max(1, m_policy.answerReads);
    m_policy.sends = std::max(1, m_policy.sends);
}

DescriptorTransport::~DescriptorTransport()
{
    // Closes without afterClose; SerialTransport's destructor calls close itself so its hook still
    // runs.
    if (m_fd >= 0)
        ::close(m_fd);
}

void DescriptorTransport::close()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    // Cleared before the hook, and close on a closed link returns early, so afterClose runs once
    // per open descriptor.
    m_fd = -1;
    afterClose();
}

bool DescriptorTransport::isOpen() const { return m_fd >= 0; }

int DescriptorTransport::exchange(const QByteArray &requestFrame, QByteArray *answerFrame)
{
    answerFrame->clear();
    if (m_fd < 0)
        return kNoLink;
    // One send waits at most answerReads periods for its answer, and the whole exchange at most
    // that for each send, counted from its start: a peer that keeps sending bytes that are not
    // the answer (late answers, noise) cannot keep the exchange alive.
    const qint64 sendMs = qint64(m_policy.answerTimeoutMs) * m_policy.answerReads;
    // For example, answerTimeoutMs 1000, answerReads 3 and sends 2 give 3000 ms per send and 6000
    // ms for the exchange.
    const QDeadlineTimer exchangeEnd(sendMs * m_policy.sends);
    int rc = kNoLink;
    for (int send = 1; send <= m_policy.sends && !exchangeEnd.hasExpired(); ++send) {
        // A send's window never reaches past the exchange's end.
        const QDeadlineTimer sendEnd = std::min(QDeadlineTimer(sendMs), exchangeEnd);
        // Dropped before each send, so a late answer to an earlier attempt is not read as this
        // one's.
        discardInput();
        rc = writeAll(requestFrame, sendEnd);
        // A failed write ends the exchange; only silence is retried.
        if (rc != kOk)
            return rc;
        rc = readAnswer(commandOf(requestFrame), answerFrame, sendEnd);
        // Only a request that got no byte back at all may have been lost on the way.
        if (rc != kNoLink)
            return rc;
    }
    // kNoLink when every send got no byte back.
    return rc;
}

int DescriptorTransport::writeRaw(const QByteArray &data, int timeoutMs)
{
    if (m_fd < 0)
        return kNoLink;
    // One deadline covers the whole write, however many partial writes it takes.
    return writeAll(data, QDeadlineTimer(timeoutMs));
}

int DescriptorTransport::readRaw(QByteArray *data, int waitMs)
{
    if (m_fd < 0)
        return kNoLink;
    short revents = 0;
    const int rc = pollFor(m_fd, POLLIN, waitMs, &revents);
    // No byte within waitMs is not an error; data is left as it was.
    if (rc == 0)
        return kOk;
    if (rc < 0 || (revents & (POLLERR | POLLNVAL)))
        return kLinkClosed;
    std::array<char, 4096> buffer;
    // Drains all that is readable now; the descriptor does not block, so the loop ends when a read
    // returns 0 or fails.
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
        if (n > 0) {
            data->append(buffer.data(), n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A zero read means closed only with a hang-up, since an idle serial line also reads 0
        // bytes.
        if (n == 0 && (revents & POLLHUP))
            return kLinkClosed;
        return kOk;
    }
}
long DescriptorTransport::readSome(char *data, long size) { return ::read(m_fd, data, size_t(size)); }

int DescriptorTransport::writeAll(const QByteArray &data, const QDeadlineTimer &deadline)
{
    // Counts bytes written, so a partial write resumes where it stopped.
    long done = 0;
    while (done < data.size()) {
        const long n = writeSome(data.constData() + done, data.size() - done);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Buffer full: wait for room in periods no longer than answerTimeoutMs and never past the
        // deadline; a period with no room ends the write as a time-out.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            short revents = 0;
            const int rc = pollFor(m_fd, POLLOUT, waitWithin(m_policy.answerTimeoutMs, deadline), &revents);
            if (rc == 0)
                return kTimeout;
            if (rc < 0 || (revents & (POLLERR | POLLHUP | POLLNVAL)))
                return kLinkClosed;
            continue;
        }
        // Broken pipe, reset and I/O errors mean the link is gone; any other failure is reported
        // as no link.
        return (errno == EPIPE || errno == ECONNRESET || errno == EIO) ? kLinkClosed : kNoLink;
    }
    return kOk;
}

int DescriptorTransport::readAnswer(int command, QByteArray *answer, const QDeadlineTimer &deadline)
{
    // Silent periods in a row; reset whenever bytes arrive.
    int emptyReads = 0;
    std::array<char, 4096> buffer;
    for (;;) {
        if (deadline.hasExpired())
            return answer->isEmpty() ? kNoLink : kTimeout;
        short revents = 0;
        const int rc = pollFor(m_fd, POLLIN, waitWithin(m_policy.answerTimeoutMs, deadline), &revents);
        if (rc < 0)
            return kNoLink;
        if (rc == 0) {
            // For example, with answerReads 3, three silent periods in a row end the wait even if
            // the deadline still has time.
            if (++emptyReads >= m_policy.answerReads || deadline.hasExpired())
                return answer->isEmpty() ? kNoLink : kTimeout;
            continue;
        }
        if (revents & POLLNVAL)
            return kLinkClosed;
        const long n = readSome(buffer.data(), long(buffer.size()));
        if (n == 0) {
            // End of file on a socket; a terminal reads 0 bytes also when it has none yet.
            if (m_policy.zeroReadIsEnd || (revents & (POLLHUP | POLLERR)))
                return kLinkClosed;
            // An idle serial line: keep waiting, without counting an empty read.
            continue;
        }
        if (n < 0) {
            // Nothing to read after all, or interrupted: poll again.
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return kLinkClosed;
        }
        emptyReads = 0;
        answer->append(buffer.data(), n);
        // The buffer may hold several frames; each complete one is examined in turn.
        for (;;) {
            QByteArray body;
            qsizetype consumed = 0;
            // consumed tells how many leading bytes of the buffer the decoded frame took.
            const protocol::FrameStatus status = protocol::decodeFrame(*answer, &body, &consumed);
            if (status == protocol::FrameStatus::Incomplete)
                break;
            if (status == protocol::FrameStatus::Corrupt)
                return kOk; // the caller finds the answer unusable and reports it
            // A late answer to an earlier request that timed out is not this one's: skip it.
            const int answered = body.size() >= 2 ? (uchar(body[0]) | (uchar(body[1]) << 8)) : -1;
            // The unknown-command reply is accepted as this request's answer. For example, request
            // 0x0210 and a frame answering 0x0105: that frame is dropped and decoding goes on with
            // what follows it.
            if (command >= 0 && answered != command && answered != protocol::kUnknownCommand) {
                answer->remove(0, consumed);
                continue;
            }
            answer->truncate(consumed); // bytes after the answer belong to nobody
            return kOk;
        }
    }
}

// --- TcpTransport -----------------------------------------------------------------------------

namespace {
// TCP delivers or breaks: a request is sent once and its answer awaited once.
DescriptorTransport::Policy tcpPolicy(const ConnectionSettings &s) { return {s.timeoutMs, 1, 1, true}; }
// A serial line may lose a frame: the counts of the settings apply.
DescriptorTransport::Policy serialPolicy(const ConnectionSettings &s)
{
    // A terminal set with VMIN 0 reads 0 bytes when idle, so a zero read must not end the link.
    return {s.timeoutMs, s.maxAnswerReadCount, s.maxCommandSendCount, false};
}
} // namespace

TcpTransport::TcpTransport(const ConnectionSettings &settings)
    : DescriptorTransport(tcpPolicy(settings)), m_settings(settings)
{
}

// Only the timing changes; open keeps using the host and port given at construction.
void TcpTransport::setTimeouts(const ConnectionSettings &settings) { setPolicy(tcpPolicy(settings)); }

int TcpTransport::open()
{
    // Reopening closes the old descriptor first, so it is never leaked.
    close();
    const QString host = (m_settings.useIPAddress ? m_settings.ipAddress : m_settings.computerName).trimmed();
    if (host.isEmpty())
        return kHostNotFound;
    if (m_settings.tcpPort < 1 || m_settings.tcpPort > 65535)
        return kBadParameter;

    addrinfo hints{};
    // Any address family; each address found is tried in turn.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray port = QByteArray::number(m_settings.tcpPort);
    if (::getaddrinfo(host.toUtf8().constData(), port.constData(), &hints, &found) != 0 || !found)
        return kHostNotFound;

    QElapsedTimer timer;
    timer.start();
    // One limit covers the connects to all addresses, at least 1 ms.
    const int limit = std::max(1, m_settings.tcpConnectionTimeoutMs);
    // Stays kPortUnavailable when no socket could be made.
    int rc = kPortUnavailable;
    for (addrinfo *ai = found; ai; ai = ai->ai_next) {
        // Non-blocking, so connect returns EINPROGRESS and poll bounds the wait.
        const int s = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (s < 0)
            continue;
        int err = 0;
        if (::connect(s, ai->ai_addr, ai->ai_addrlen) != 0) {
            err = errno;
            if (err == EINPROGRESS) {
                short revents = 0;
                // For example, a 3000 ms limit with 2000 ms spent on the first address leaves the
                // second at most 1000 ms.
                const int left = std::max(0, limit - int(timer.elapsed()));
                const int prc = pollFor(s, POLLOUT, left, &revents);
                if (prc == 0) {
                    err = ETIMEDOUT;
                } else {
                    socklen_t len = sizeof(err);
                    // SO_ERROR holds the outcome of the pending connect; 0 means connected. A
                    // failed poll also ends up here.
                    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                        err = errno;
                }
            }
        }
        if (err == 0) {
            const int one = 1;
            ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            adopt(s);
            rc = kOk;
            break;
        }
        ::close(s);
        // The error of the last address tried becomes the result.
        rc = err == ECONNREFUSED ? kConnectionRefused : err == ETIMEDOUT ? kConnectTimeout : kPortUnavailable;
        if (timer.elapsed() >= limit)
            break;
    }
    ::freeaddrinfo(found);
    return rc;
}

bool TcpTransport::isOpen() const
{
    if (fd() < 0)
        return false;
    // A link the register has closed reads as end of file.
    pollfd p{fd(), POLLIN, 0};
    // Nothing pending counts as open.
    if (::poll(&p, 1, 0) <= 0)
        return true;
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
        return false;
    char c;
    const ssize_t n = ::recv(fd(), &c, 1, MSG_PEEK | MSG_DONTWAIT);
    // A peek returning 0 is end of file; pending data or a failed peek counts as open.
    return n != 0;
}

void TcpTransport::discardInput()
{
    // Only what is queued now: a peer that keeps sending must not keep the drain going.
    int queued = 0;
    // FIONREAD gives the bytes queued now; when it fails, input is left as it is.
    if (::ioctl(fd(), FIONREAD, &queued) != 0)
        return;
    std::array<char, 4096> buffer;
    while (queued > 0) {
        // Never reads more than what is left of the count taken before, and never blocks.
        const ssize_t n = ::recv(fd(), buffer.data(), std::min<size_t>(buffer.size(), size_t(queued)), MSG_DONTWAIT);
        if (n <= 0)
            return;
        queued -= int(n);
    }
}

long TcpTransport::writeSome(const char *data, long size)
{
    // MSG_NOSIGNAL turns a closed peer into EPIPE, which writeAll reports as kLinkClosed, instead
    // of a SIGPIPE.
    return ::send(fd(), data, size_t(size), MSG_NOSIGNAL);
}

// --- SerialTransport --------------------------------------------------------------------------

namespace {
// Indexed by the BaudRate setting, 0..9.
constexpr std::array<speed_t, 10> kSpeeds = {B2400, B4800, B9600, B19200, B38400,
                                             B57600, B115200, B230400, B460800, B921600};
} // namespace

unsigned SerialTransport::speedForIndex(int index)
{
    // For example, index 2 gives B9600 and index 10 gives 0.
    return index >= 0 && index < int(kSpeeds.size()) ? kSpeeds[size_t(index)] : 0;
}

SerialTransport::SerialTransport(const ConnectionSettings &settings, PortReservation &reservation)
    : DescriptorTransport(serialPolicy(settings)),
      m_settings(settings), m_reservation(reservation)
{
}

// Runs close here, where the override is reached, so afterClose releases the link claim.
SerialTransport::~SerialTransport() { close(); }

void SerialTransport::setTimeouts(const ConnectionSettings &settings) { setPolicy(serialPolicy(settings)); }

int SerialTransport::open()
{
    close();
    const speed_t speed = speedForIndex(m_settings.baudRate);
    // A bad speed index is rejected before any lock is taken.
    if (speed == 0)
        return kBadParameter;
    int rc = kOk;
    const QString key = lockKeyFor(m_settings, &rc);
    if (rc != kOk)
        return rc;
    // Claimed before the device is opened, so a port held elsewhere yields kPortBusy untouched.
    rc = m_reservation.claimForLink(key);
    if (rc != kOk)
        return rc;

    const QString path = portmap::PathForPort(m_settings.comNumber);
    // O_NOCTTY keeps the line from becoming the controlling terminal; O_NONBLOCK keeps open and
    // later reads and writes from blocking.
    const int s = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (s < 0) {
        const int err = errno;
        // Each failure after the claim gives it back.
        m_reservation.releaseLink();
        return err == EBUSY ? kPortBusy : kPortUnavailable;
    }
    termios tio{};
    if (::tcgetattr(s, &tio) != 0) {
        ::close(s);
        m_reservation.releaseLink();
        return kPortUnavailable; // not a serial line
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    // Together with the CS8 of cfmakeraw: 8 data bits, one stop bit, no parity, no hardware flow
    // control. CLOCAL ignores the modem lines and CREAD turns on the receiver.
    tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    // A read returns at once with what has arrived, 0 bytes when nothing has.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(s, TCSANOW, &tio) != 0) {
        ::close(s);
        m_reservation.releaseLink();
        return kPortUnavailable;
    }
    ::tcflush(s, TCIOFLUSH);
    adopt(s);
    return kOk;
}

// Drops received bytes not yet read.
void SerialTransport::discardInput() { ::tcflush(fd(), TCIFLUSH); }

long SerialTransport::writeSome(const char *data, long size) { return ::write(fd(), data, size_t(size)); }

// releaseLink frees only the link's own lock, so a lock held by the user stays.
void SerialTransport::afterClose() { m_reservation.releaseLink(); }

} // namespace zelmar
