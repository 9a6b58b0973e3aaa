// A call over TCP or a serial line ends within its time-out, counted from its start, whatever
// the peer sends meanwhile: answers to another command, or a frame that never completes.
#include "common/PortMap.h"
#include "driver/catalogue/Catalogue.h"
#include "driver/core/TZelmar.h"
#include "driver/protocol/Frame.h"
#include "driver/protocol/Message.h"
#include "driver/transports/Transport.h"

#include <QElapsedTimer>
#include <QFile>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace zelmar;
using namespace std::chrono_literals;

namespace {

enum class Link { Tcp, Serial };
enum class Chatter { OtherAnswers, EndlessFrame };

// What the peer sends every 200 ms instead of the answer.
QByteArray chatterPiece(Chatter chatter, bool first)
{
    if (chatter == Chatter::OtherAnswers) {
        MethodId beep;
        methodByName(QStringLiteral("Beep"), &beep);
        const uint16_t code = methodInfo(beep).code;
        return protocol::encodeFrame(protocol::encodeAnswer(code, 0));
    }
    // The head of a frame with a 4000-byte body, then one byte at a time.
    return first ? QByteArray("\x02\xA0\x0F", 3) : QByteArray(1, 'x');
}

// A peer on one descriptor that sends its chatter every 200 ms for at most 15 s.
class ChattyPeer {
public:
    ChattyPeer(int fd, Chatter chatter) : m_fd(fd)
    {
        m_thread = std::thread([this, chatter] {
            bool first = true;
            const auto end = std::chrono::steady_clock::now() + 15s;
            while (!m_stop.load() && std::chrono::steady_clock::now() < end) {
                const QByteArray piece = chatterPiece(chatter, first);
                first = false;
                if (::write(m_fd, piece.constData(), size_t(piece.size())) < 0 && errno != EAGAIN)
                    break;
                for (int i = 0; i < 10 && !m_stop.load(); ++i)
                    std::this_thread::sleep_for(20ms);
            }
        });
    }
    ~ChattyPeer()
    {
        m_stop.store(true);
        m_thread.join();
        ::close(m_fd);
    }

private:
    int m_fd;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A TCP listener on loopback whose first connection gets a chatty peer.
class TcpChatter {
public:
    explicit TcpChatter(Chatter chatter) : m_chatter(chatter)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&a), len) == 0 && ::listen(m_listener, 1) == 0
            && ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            m_port = ntohs(a.sin_port);
        m_acceptor = std::thread([this] {
            const int s = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (s >= 0)
                m_peer = std::make_unique<ChattyPeer>(s, m_chatter);
        });
    }
    ~TcpChatter()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_acceptor.join();
        m_peer.reset();
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    Chatter m_chatter;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_acceptor;
    std::unique_ptr<ChattyPeer> m_peer;
};

// A pseudo-terminal in the port map whose far end is a chatty peer.
class SerialChatter {
public:
    explicit SerialChatter(Chatter chatter)
    {
        int master = -1, slave = -1;
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        termios tio{};
        ::tcgetattr(slave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(slave, TCSANOW, &tio);
        m_slave = slave; // kept open so the line stays up between the driver's opens
        m_path = QString::fromLocal8Bit(name);
        m_comNumber = portmap::AddPort(m_path, QStringLiteral("Chatty line"));
        m_peer = std::make_unique<ChattyPeer>(master, chatter);
    }
    ~SerialChatter()
    {
        m_peer.reset();
        portmap::RemovePort(m_path);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    int comNumber() const { return m_comNumber; }

private:
    int m_slave = -1;
    QString m_path;
    int m_comNumber = 0;
    std::unique_ptr<ChattyPeer> m_peer;
};

struct DeadlineCase {
    const char *name;
    Link link;
    Chatter chatter;
    int timeoutMs;
    int sends;        // serial lines only
    int answerReads;  // serial lines only
};

class ExchangeDeadline : public ::testing::TestWithParam<DeadlineCase> {};

const DeadlineCase kCases[] = {
    {"TcpOtherAnswers", Link::Tcp, Chatter::OtherAnswers, 600, 1, 1},
    {"TcpEndlessFrame", Link::Tcp, Chatter::EndlessFrame, 600, 1, 1},
    {"SerialOtherAnswers", Link::Serial, Chatter::OtherAnswers, 300, 2, 2},
    {"SerialEndlessFrame", Link::Serial, Chatter::EndlessFrame, 300, 2, 2},
};

INSTANTIATE_TEST_SUITE_P(Peers, ExchangeDeadline, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

TEST_P(ExchangeDeadline, ACallEndsWithinItsTimeoutWhateverThePeerSends)
{
    const DeadlineCase &c = GetParam();
    std::unique_ptr<TcpChatter> tcp;
    std::unique_ptr<SerialChatter> serial;
    TZelmar d;
    d.SetTimeout(c.timeoutMs);
    if (c.link == Link::Tcp) {
        tcp = std::make_unique<TcpChatter>(c.chatter);
        ASSERT_NE(tcp->port(), 0);
        d.SetConnectionType(kConnectionTcp);
        d.SetIPAddress(QStringLiteral("127.0.0.1"));
        d.SetUseIPAddress(true);
        d.SetTCPPort(tcp->port());
    } else {
        serial = std::make_unique<SerialChatter>(c.chatter);
        ASSERT_GT(serial->comNumber(), 0);
        d.SetConnectionType(kConnectionSerial);
        d.SetComNumber(serial->comNumber());
        d.SetBaudRate(6);
        d.SetMaxCommandSendCount(c.sends);
        d.SetMaxAnswerReadCount(c.answerReads);
    }
    // The longest a silent peer could make the call wait; the chatty one gets no longer.
    const int budgetMs = c.link == Link::Tcp ? c.timeoutMs : c.timeoutMs * c.sends * c.answerReads;
    QElapsedTimer timer;
    timer.start();
    const int rc = d.GetShortECRStatus();
    const qint64 elapsed = timer.elapsed();
    EXPECT_NE(rc, 0);
    // Margin for a loaded machine; without a deadline the call lasts as long as the peer sends.
    EXPECT_LT(elapsed, budgetMs + 2500) << "result " << rc;
}
