#include "emulator/server/TcpServer.h"

#include "driver/protocol/Frame.h"

#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>
#include <utility>

namespace emu {

namespace {
// Input is taken from a peer's socket up to one whole frame of the largest size at a time.
constexpr qint64 kLargestFrame = zelmar::protocol::kMaxBody + zelmar::protocol::kFrameOverhead;
} // namespace

// One connection: its socket and its link session, served a frame per turn.
class TcpPeer : public QObject {
public:
    TcpPeer(std::shared_ptr<Engine> engine, const LinkFaults &faults, const TcpServer::Limits &limits,
            QTcpSocket *socket, TcpServer *server)
        : QObject(server), m_server(server), m_socket(socket), m_session(std::move(engine), Port::TcpSocket, faults, this),
          m_limits(limits)
    {
        m_socket->setParent(this);
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Qt reads no more from the system than this, so a peer that sends much waits in TCP.
        m_socket->setReadBufferSize(kLargestFrame);
        // And the system keeps little of its unread answers, so a stalled peer is seen soon.
        m_socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, int(kLargestFrame));
        m_stall.setSingleShot(true);
        m_stall.setInterval(m_limits.stalledMs);
        connect(&m_stall, &QTimer::timeout, this, [this] { m_socket->abort(); });
        connect(m_socket, &QTcpSocket::readyRead, this, &TcpPeer::inputArrived);
        connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
            m_stall.stop();
            scheduleTurn();
        });
        connect(&m_session, &LinkSession::answerReady, this, [this](const QByteArray &frame) {
            send(frame);
            if (hasMoreInput())
                scheduleTurn();
        });
        connect(&m_session, &LinkSession::dropRequested, this, [this] { m_socket->abort(); });
        connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
            if (m_socket->state() == QAbstractSocket::UnconnectedState)
                deleteLater();
        });
        scheduleTurn();
    }

    TcpServer::PeerState state() const
    {
        return {m_socket->peerPort(), m_session.pendingInput() + m_socket->bytesAvailable() + m_socket->bytesToWrite(),
                m_session.framesHandled()};
    }

    // One frame, when there is one to serve and room for its answer.
    void turn()
    {
        m_turnQueued = false;
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (m_socket->bytesToWrite() >= m_limits.unsentAnswers) {
            // The peer is not taking its answers: read nothing more until it does.
            if (!m_stall.isActive())
                m_stall.start();
            return;
        }
        m_stall.stop();
        if (m_session.pendingInput() < kLargestFrame && m_socket->bytesAvailable() > 0)
            m_session.append(m_socket->read(kLargestFrame - m_session.pendingInput()));
        const LinkSession::Step step = m_session.step();
        // After an answer only more input needs another turn: new bytes announce themselves.
        if ((step == LinkSession::Step::Answered && hasMoreInput())
            || (step == LinkSession::Step::NeedBytes && m_socket->bytesAvailable() > 0
                && m_session.pendingInput() < kLargestFrame))
            scheduleTurn();
    }

private:
    // New bytes from the peer. When no other peer waits for a turn, this one's comes at once:
    // a lone client's request is answered on the wake-up that brought it, not one round later.
    void inputArrived()
    {
        if (!m_turnQueued && m_server->idle())
            turn();
        else
            scheduleTurn();
    }

    bool hasMoreInput() const { return m_session.pendingInput() > 0 || m_socket->bytesAvailable() > 0; }

    // An answer goes straight to the system when nothing of the peer's is still queued before
    // it; what the system does not take now is queued in the socket, which sends it when it can.
    void send(const QByteArray &frame)
    {
        qint64 sent = 0;
        if (m_socket->bytesToWrite() == 0) {
            const ssize_t n = ::send(int(m_socket->socketDescriptor()), frame.constData(), size_t(frame.size()),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                sent = n;
        }
        if (sent < frame.size()) {
            // The socket finds out itself when the link broke.
            m_socket->write(frame.constData() + sent, frame.size() - sent);
            m_socket->flush();
        }
    }

    void scheduleTurn()
    {
        if (m_turnQueued)
            return;
        m_turnQueued = true;
        m_server->wantTurn(this);
    }

    TcpServer *m_server;
    QTcpSocket *m_socket;
    LinkSession m_session;
    TcpServer::Limits m_limits;
    QTimer m_stall;
    bool m_turnQueued = false;
};

TcpServer::TcpServer(std::shared_ptr<Engine> engine, const LinkFaults &faults, QObject *parent)
    : QObject(parent), m_engine(std::move(engine)), m_faults(faults)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TcpServer::accept);
    // A timer, not a queued call: the event loop looks at the sockets between two rounds.
    m_round.setSingleShot(true);
    m_round.setInterval(0);
    connect(&m_round, &QTimer::timeout, this, &TcpServer::round);
}

void TcpServer::wantTurn(TcpPeer *peer)
{
    m_waiting << QPointer<TcpPeer>(peer);
    if (!m_round.isActive())
        m_round.start();
}

void TcpServer::round()
{
    // Turns asked for during this round go into the next one.
    const QList<QPointer<TcpPeer>> now = std::exchange(m_waiting, {});
    for (const QPointer<TcpPeer> &peer : now)
        if (peer)
            peer->turn();
}

TcpServer::~TcpServer() = default;

bool TcpServer::listen(const QHostAddress &address, quint16 port, QString *error)
{
    if (m_server.listen(address, port))
        return true;
    *error = m_server.errorString();
    return false;
}

void TcpServer::close()
{
    m_server.close();
    m_waiting.clear();
    const QObjectList peers = children(); // a copy: deleting a peer changes the list
    for (QObject *child : peers)
        if (auto *peer = dynamic_cast<TcpPeer *>(child))
            delete peer;
}

void TcpServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection())
        new TcpPeer(m_engine, m_faults, m_limits, socket, this);
}

QList<TcpServer::PeerState> TcpServer::peers() const
{
    QList<PeerState> list;
    for (const QObject *child : children())
        if (auto *peer = dynamic_cast<const TcpPeer *>(child))
            list << peer->state();
    return list;
}

qint64 TcpServer::bufferedBytes() const
{
    qint64 sum = 0;
    for (const PeerState &p : peers())
        sum += p.buffered;
    return sum;
}

} // namespace emu
