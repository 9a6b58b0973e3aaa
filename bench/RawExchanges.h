#pragma once
// Baselines for the link benchmarks: the same request and answer frames a register exchanged,
// replayed between two plain descriptors in this process (a loopback TCP connection or both
// ends of a pseudo-terminal), with a thread on the far side that answers each request with its
// recorded answer. What a link costs beyond this is the link's own doing.

#include <QByteArray>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace rawbench {

// One request frame and the answer frame it got.
struct Exchange {
    QByteArray request;
    QByteArray answer;
};

inline bool WriteAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

inline bool ReadExactly(int fd, qsizetype size, QByteArray *into)
{
    into->resize(size);
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, into->data() + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Two connected descriptors: Near for the benchmark, Far for the responder. Ok() is false when
// they could not be made.
class Pair {
public:
    Pair(const Pair &) = delete;
    Pair &operator=(const Pair &) = delete;
    ~Pair()
    {
        for (int fd : {m_near, m_far})
            if (fd >= 0)
                ::close(fd);
    }
    bool Ok() const { return m_near >= 0 && m_far >= 0; }
    int Near() const { return m_near; }
    int Far() const { return m_far; }
    // Closes the near end, which ends the responder's reads.
    void ShutNear()
    {
        if (m_near >= 0)
            ::close(std::exchange(m_near, -1));
    }

    // A loopback TCP connection, without Nagle's delay on either side (as the links have it).
    static Pair Tcp()
    {
        Pair p;
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
            || ::listen(listener, 1) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            if (listener >= 0)
                ::close(listener);
            return p;
        }
        const int one = 1;
        p.m_near = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::setsockopt(p.m_near, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        if (::connect(p.m_near, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0) {
            p.m_far = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            ::setsockopt(p.m_far, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        }
        ::close(listener);
        return p;
    }

    // Both ends of a pseudo-terminal in raw mode at 115200 bit/s, as the serial link sets them.
    static Pair Pty()
    {
        Pair p;
        p.m_far = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (p.m_far < 0 || ::grantpt(p.m_far) != 0 || ::unlockpt(p.m_far) != 0)
            return p;
        p.m_near = ::open(::ptsname(p.m_far), O_RDWR | O_NOCTTY | O_CLOEXEC);
        for (int fd : {p.m_far, p.m_near}) {
            termios tio{};
            ::tcgetattr(fd, &tio);
            ::cfmakeraw(&tio);
            ::cfsetispeed(&tio, B115200);
            ::cfsetospeed(&tio, B115200);
            ::tcsetattr(fd, TCSANOW, &tio);
        }
        return p;
    }

    Pair(Pair &&other) noexcept : m_near(std::exchange(other.m_near, -1)), m_far(std::exchange(other.m_far, -1)) {}

private:
    Pair() = default;
    int m_near = -1;
    int m_far = -1;
};

// The far side: reads each request in turn and writes its answer, round and round, until the
// descriptor ends.
inline std::thread Responder(int fd, const std::vector<Exchange> &exchanges)
{
    return std::thread([fd, &exchanges] {
        QByteArray request;
        for (size_t i = 0;; i = (i + 1) % exchanges.size())
            if (!ReadExactly(fd, exchanges[i].request.size(), &request) || !WriteAll(fd, exchanges[i].answer))
                return;
    });
}

// The near side: every exchange once, in order; false when the link broke.
inline bool Replay(int fd, const std::vector<Exchange> &exchanges, QByteArray *buffer)
{
    for (const Exchange &e : exchanges)
        if (!WriteAll(fd, e.request) || !ReadExactly(fd, e.answer.size(), buffer))
            return false;
    return true;
}

} // namespace rawbench
