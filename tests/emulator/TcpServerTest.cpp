// The register's TCP side with several peers: one that pipelines requests and never reads its
// answers neither holds up another client nor makes the server hold more and more for it.
#include "driver/catalogue/Catalogue.h"
#include "driver/protocol/Frame.h"
#include "driver/protocol/Message.h"
#include "emulator/engine/Engine.h"
#include "emulator/server/Announcer.h"
#include "emulator/server/TcpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace zelmar;

namespace {

// A whole request frame for a method, its inputs at their defaults and the password 30.
QByteArray requestFrame(const char *method)
{
    // Builds the inputs in the order of info.inputs, which encodeRequest pairs with the method's
    // description; the password input gets 30, every other input gets its catalogue default
    // coerced to the property's type.
    MethodId id;
    methodByName(QString::fromLatin1(method), &id);
    const MethodInfo &info = methodInfo(id);
    std::vector<QVariant> inputs;
    for (PropId in : info.inputs)
        inputs.push_back(in == PropId::Password ? QVariant(30) : coerce(propInfo(in).type, propInfo(in).defaultValue));
    // The request body is wrapped by encodeFrame, so the returned bytes can be written straight
    // onto a socket as one request.
    return protocol::encodeFrame(protocol::encodeRequest(info, inputs));
}

// A peer that connects, sends status requests back to back and never reads an answer.
class Flooder {
public:
    Flooder(quint16 port, qint64 bytes)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Set before connect, so the small buffer applies to this socket from the handshake on.
        const int small = 16 * 1024; // its receive window fills soon
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        // The tests assert this, so a failed connect stops the test before any frame counting.
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) == 0;
        sockaddr_in local{};
        socklen_t len = sizeof(local);
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&local), &len);
        m_port = ntohs(local.sin_port);
        QByteArray chunk;
        // The chunk holds only whole copies of one frame and is at least 64 KiB, so each send
        // hands the kernel many requests at once.
        const QByteArray one = requestFrame("GetShortECRStatus");
        while (chunk.size() < 64 * 1024)
            chunk += one;
        // The thread takes its own copy of the chunk and sends until the byte budget is met, the
        // destructor sets m_stop, or send fails.
        m_thread = std::thread([this, chunk, bytes] {
            while (m_sent < bytes && !m_stop.load()) {
                // MSG_NOSIGNAL makes a send on a connection the server has reset return an error
                // instead of raising SIGPIPE, which would end the whole test process.
                const ssize_t n = ::send(m_fd, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
                // Zero or a negative result means the connection is gone: the server dropped it,
                // or the destructor shut it down. The thread records this and ends.
                if (n <= 0) {
                    m_refused.store(true);
                    return;
                }
                m_sent += n;
            }
        });
    }
    // The order matters: the stop flag first, then shutdown to wake a send blocked on a full
    // window, then join. The descriptor is closed only after the thread can no longer use it.
    ~Flooder()
    {
        m_stop.store(true);
        ::shutdown(m_fd, SHUT_RDWR); // ends a send that waits
        m_thread.join();
        ::close(m_fd);
    }
    bool connected() const { return m_connected; }
    quint16 port() const { return m_port; }
    bool refused() const { return m_refused.load(); }

private:
    int m_fd = -1;
    bool m_connected = false;
    quint16 m_port = 0;
    // Counts the bytes the kernel accepted; only the sender thread reads or writes it.
    std::atomic<qint64> m_sent{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_refused{false};
    std::thread m_thread;
};

class TcpServerPeers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The database lives in the per-test temporary folder, so each test starts with a fresh
        // register.
        engine = emu::Engine::shared(dir.path() + QStringLiteral("/register.sqlite"));
        ASSERT_TRUE(engine->isOpen()) << engine->error().toStdString();
        server = std::make_unique<emu::TcpServer>(engine, emu::LinkFaults{});
        server->setLimits({64 * 1024, 500});
        QString error;
        // Port 0 lets the system pick a free port; the tests read it back through serverPort().
        ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0, &error)) << error.toStdString();
    }

    // Frames answered to the peer on Port so far (-1: not connected).
    int framesOf(quint16 port) const
    {
        // Peers are matched by the client-side port. -1 means the server no longer lists the peer,
        // which the flood test takes as "dropped".
        for (const emu::TcpServer::PeerState &p : server->peers())
            if (p.port == port)
                return p.frames;
        return -1;
    }

    // Runs the event loop until Done or a generous watchdog, noting the most held for peers.
    bool runUntil(const std::function<bool()> &done)
    {
        QElapsedTimer watchdog;
        watchdog.start();
        // peakBuffered is sampled after each batch of events, so it is the largest value seen
        // between batches, over every runUntil call of the test.
        while (!done() && watchdog.elapsed() < 30000) {
            QCoreApplication::processEvents();
            peakBuffered = std::max(peakBuffered, server->bufferedBytes());
        }
        // done() is asked once more, so a condition met on the last pass before the watchdog still
        // counts as success.
        return done();
    }

    // Declared first, so it is destroyed last: the server and then the engine go before their
    // database folder is removed.
    QTemporaryDir dir;
    std::shared_ptr<emu::Engine> engine;
    std::unique_ptr<emu::TcpServer> server;
    qint64 peakBuffered = 0;
};

} // namespace

TEST_F(TcpServerPeers, APeerThatNeverReadsDoesNotHoldUpAnotherNorGrowTheServer)
{
    // 8 MiB is far more than the socket buffers hold, so the flooder is still sending when the
    // server stops reading it.
    Flooder flooder(server->serverPort(), 8 * 1024 * 1024);
    ASSERT_TRUE(flooder.connected());
    // More than 50 answered frames shows the flooder is being served before the second client
    // arrives.
    ASSERT_TRUE(runUntil([&] { return framesOf(flooder.port()) > 50; })) << "the flooder is being served";

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server->serverPort());
    ASSERT_TRUE(runUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    const QByteArray request = requestFrame("GetShortECRStatus");
    int worstWait = 0;
    // Each round notes how many frames the flooder got while the client waited. For example, 120
    // before and 126 after counts as a wait of 6.
    for (int round = 0; round < 20; ++round) {
        const int before = framesOf(flooder.port());
        client.write(request);
        QByteArray answer;
        QByteArray body;
        qsizetype consumed = 0;
        ASSERT_TRUE(runUntil([&] {
            // Answers can arrive in pieces, so reads accumulate until decodeFrame reports a whole
            // frame.
            answer += client.readAll();
            return protocol::decodeFrame(answer, &body, &consumed) == protocol::FrameStatus::Complete;
        })) << "round " << round;
        const int after = framesOf(flooder.port());
        // A count of -1 means the flooder left the list during the round; such rounds are not
        // counted.
        if (before >= 0 && after >= 0)
            worstWait = std::max(worstWait, after - before);
        // 255 is the starting value, so an answer that never sets the result fails the check
        // below.
        uint8_t result = 255;
        std::vector<QVariant> outputs;
        MethodId status;
        methodByName(QStringLiteral("GetShortECRStatus"), &status);
        ASSERT_TRUE(protocol::decodeAnswer(body, methodInfo(status), &result, &outputs));
        EXPECT_EQ(result, 0);
    }
    // Each status waited for a few of the flooder's frames at most.
    EXPECT_LE(worstWait, 10);

    // The flooder's answers pile up; the server stops reading it, then drops it.
    ASSERT_TRUE(runUntil([&] { return framesOf(flooder.port()) < 0; })) << "the flooder was not dropped";
    // peakBuffered covers the whole test, including the time the flooder's unread answers were
    // piling up.
    EXPECT_LE(peakBuffered, 512 * 1024) << "bytes held for the peers";
    // Dropping the flooder leaves the other client's connection untouched.
    EXPECT_EQ(client.state(), QAbstractSocket::ConnectedState);
}

TEST(Announcements, OnlyAnAddressTheReceiversCanReachIsAnnounced)
{
    // Loopback is announced only to loopback receivers. A non-loopback address is announced to any
    // receiver, including broadcast and loopback.
    struct Case {
        const char *listening;
        const char *to;
        const char *announced; // empty: nothing
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1", "127.0.0.1"},
        {"127.0.0.1", "255.255.255.255", ""},
        {"127.0.0.1", "192.168.1.255", ""},
        {"192.168.1.5", "255.255.255.255", "192.168.1.5"},
        {"192.168.1.5", "127.0.0.1", "192.168.1.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.listening) + " to " + c.to);
        QString why;
        const QString got =
            emu::Announcer::addressToAnnounce(QHostAddress(QString::fromLatin1(c.listening)), QHostAddress(QString::fromLatin1(c.to)), &why);
        EXPECT_EQ(got, QString::fromLatin1(c.announced));
        // The reason is filled in exactly when nothing is announced.
        EXPECT_EQ(why.isEmpty(), !got.isEmpty());
    }
}

TEST_F(TcpServerPeers, AFrameWithAWrongChecksumIsAnsweredWithAFormatError)
{
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server->serverPort());
    ASSERT_TRUE(runUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    QByteArray broken = requestFrame("GetShortECRStatus");
    // Flips the lowest bit of the frame's last byte, which the test treats as the checksum.
    broken[broken.size() - 1] = char(broken.at(broken.size() - 1) ^ 0x01);
    // Both frames go in one write, so the server must find the second frame in the same bytes
    // after rejecting the first.
    client.write(broken + requestFrame("GetShortECRStatus"));

    QByteArray received;
    QList<QByteArray> bodies;
    ASSERT_TRUE(runUntil([&] {
        received += client.readAll();
        QByteArray body;
        qsizetype consumed = 0;
        // Both answers may come in one read, so every complete frame is taken out and its bytes
        // removed before the next decode.
        while (protocol::decodeFrame(received, &body, &consumed) == protocol::FrameStatus::Complete) {
            bodies << body;
            received.remove(0, consumed);
        }
        return bodies.size() >= 2;
    }));
    // The rejected frame's answer uses kUnknownCommand, since its method is not taken from a frame
    // that failed its check.
    EXPECT_EQ(bodies[0], protocol::encodeAnswer(protocol::kUnknownCommand, protocol::kResultFormatError));
    MethodId status;
    methodByName(QStringLiteral("GetShortECRStatus"), &status);
    uint8_t result = 255;
    std::vector<QVariant> outputs;
    ASSERT_TRUE(protocol::decodeAnswer(bodies[1], methodInfo(status), &result, &outputs));
    EXPECT_EQ(result, 0) << "the next frame gets its own answer";
}
