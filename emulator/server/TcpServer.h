#pragma once
// The emulator's TCP side: every connection is a link of its own to the one register.
//
// Peers are served fairly, in rounds: a round gives every peer with work one frame, and the
// event loop runs between rounds (new input, answers going out), so a peer that sends a long
// backlog delays the others by about a frame. A request that arrives while no round is due is
// answered at once. A peer that does not
// take its answers is not read any further once its unsent answers reach a limit, and is
// dropped when they stay there for a while; so what the server holds for a peer stays bounded.

#include "emulator/server/LinkSession.h"

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

namespace emu {

class TcpPeer;

class TcpServer : public QObject {
    Q_OBJECT
public:
    // What the server holds for one peer at most, and how long a peer may leave it full.
    struct Limits {
        qint64 unsentAnswers = 64 * 1024; // no more frames are read past this
        int stalledMs = 30000;            // a peer whose answers stay unsent this long is dropped
    };
    // One connected peer, as the server sees it.
    struct PeerState {
        quint16 port = 0;    // the peer's own port
        qint64 buffered = 0; // bytes held for it: unread input and unsent answers
        int frames = 0;      // frames answered
    };

    TcpServer(std::shared_ptr<Engine> engine, const LinkFaults &faults, QObject *parent = nullptr);
    ~TcpServer() override;
    // Port 0 takes a free port; serverPort() tells which.
    bool listen(const QHostAddress &address, quint16 port, QString *error);
    // Stops listening and drops every connection (the register goes off the network).
    void close();
    bool isListening() const { return m_server.isListening(); }
    quint16 serverPort() const { return m_server.serverPort(); }
    QHostAddress serverAddress() const { return m_server.serverAddress(); }

    void setLimits(const Limits &limits) { m_limits = limits; }
    QList<PeerState> peers() const;
    // Bytes held for all peers together.
    qint64 bufferedBytes() const;

    // A peer asks for its turn in the next round.
    void wantTurn(TcpPeer *peer);
    // True when no round is due: no peer waits for a turn.
    bool idle() const { return m_waiting.isEmpty(); }

private:
    void accept();
    void round();

    std::shared_ptr<Engine> m_engine;
    LinkFaults m_faults;
    Limits m_limits;
    QTcpServer m_server;
    QList<QPointer<TcpPeer>> m_waiting; // peers with a turn in the next round, in order
    QTimer m_round;
};

} // namespace emu
