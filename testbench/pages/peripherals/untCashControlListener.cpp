/*
 * Listens through either a TCP server or a UDP socket, never both at once, because Open closes
 * what was open first. Each TCP connection is kept in FPeers with its own line state, so a line
 * split across reads counts once. Each datagram is counted with a fresh state, and its unfinished
 * tail counts as one line. Every read or datagram goes out through DataReceived with its line
 * count. Dropping a connection, or closing the listener, emits an empty byte array carrying the
 * count of lines left unfinished.
 */
#include "testbench/pages/peripherals/untCashControlListener.h"

#include <QNetworkDatagram>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

namespace {
// The largest datagram UDP carries.
constexpr qint64 kMaxDatagram = 65535;
// Bytes a connection may have waiting in its buffer before the system holds the sender back.
constexpr int kReadBufferChunks = 4;
} // namespace

TCashControlListener::TCashControlListener(QObject *Parent) : TCashControlListener(TLimits(), Parent) {}

TCashControlListener::TCashControlListener(const TLimits &Limits, QObject *Parent) : QObject(Parent), FLimits(Limits) {}

TCashControlListener::~TCashControlListener()
{
    blockSignals(true); // nobody is told of lines while the listener goes
    Close();
}

bool TCashControlListener::Open(TProtocol Protocol, quint16 Port, QString *Error)
{
    Close();
    if (Protocol == TProtocol::Tcp) {
        FServer = new QTcpServer(this);
        // Caps the connections the server holds before they are taken. OnConnection separately
        // aborts any connection past MaxPeers.
        FServer->setMaxPendingConnections(FLimits.MaxPeers);
        connect(FServer, &QTcpServer::newConnection, this, &TCashControlListener::OnConnection);
        if (!FServer->listen(QHostAddress::Any, Port)) {
            if (Error)
                *Error = FServer->errorString();
            // Close deletes the failed object, so IsOpen then gives false and Port gives 0.
            Close();
            return false;
        }
        return true;
    }
    FUdp = new QUdpSocket(this);
    connect(FUdp, &QUdpSocket::readyRead, this, &TCashControlListener::OnDatagrams);
    if (!FUdp->bind(QHostAddress::Any, Port)) {
        if (Error)
            *Error = FUdp->errorString();
        Close();
        return false;
    }
    return true;
}

void TCashControlListener::Close()
{
    if (FServer) {
        FServer->close();
        delete FServer;
        FServer = nullptr;
    }
    if (FUdp) {
        FUdp->close();
        delete FUdp;
        FUdp = nullptr;
    }
    // The lines each connection had begun were received: they count.
    qint64 unfinished = 0;
    // Works on a copy and empties FPeers first. When Close runs from a DataReceived handler, an
    // OnReadable loop further up the stack then stops at its next FPeers.contains check.
    const auto peers = FPeers;
    FPeers.clear();
    for (auto it = peers.begin(); it != peers.end(); ++it) {
        QTcpSocket *peer = it.key();
        disconnect(peer, nullptr, this, nullptr);
        peer->abort();
        // deleteLater rather than delete, because Close may run inside a signal of this very
        // socket.
        peer->deleteLater();
        unfinished += it.value().Length > 0 ? 1 : 0;
    }
    if (unfinished > 0)
        emit DataReceived(QByteArray(), unfinished);
}

bool TCashControlListener::IsOpen() const { return (FServer && FServer->isListening()) || FUdp; }

quint16 TCashControlListener::Port() const
{
    if (FServer)
        return FServer->serverPort();
    return FUdp ? FUdp->localPort() : 0;
}

void TCashControlListener::OnConnection()
{
    // FServer is checked on each pass because OnReadable below emits DataReceived, and a handler
    // may close the listener, which deletes the server.
    while (FServer && FServer->hasPendingConnections()) {
        QTcpSocket *peer = FServer->nextPendingConnection();
        // A connection past the limit is taken and at once aborted, and it never enters FPeers.
        if (FPeers.size() >= FLimits.MaxPeers) {
            peer->abort();
            peer->deleteLater();
            continue;
        }
        // Takes the socket off the server as its parent. Otherwise Close, which deletes the server
        // first, would delete the socket before aborting it.
        peer->setParent(this);
        // With the default ReadChunk of 65536 this is 262144 bytes.
        peer->setReadBufferSize(FLimits.ReadChunk * kReadBufferChunks);
        FPeers.insert(peer, TLineState());
        connect(peer, &QTcpSocket::readyRead, this, [this, peer] { OnReadable(peer); });
        connect(peer, &QTcpSocket::disconnected, this, [this, peer] { OnDisconnected(peer); });
        // Bytes that arrived before readyRead was connected would otherwise wait for the next
        // readyRead.
        if (peer->bytesAvailable() > 0)
            OnReadable(peer);
    }
}

void TCashControlListener::OnReadable(QTcpSocket *Peer)
{
    // Whoever handles the data may close the listener; the peer is then no longer ours.
    while (FPeers.contains(Peer) && Peer->bytesAvailable() > 0) {
        // Reads at most ReadChunk bytes per pass. With the default limit, a 150000-byte backlog
        // goes out as signals of 65536, 65536 and 18928 bytes.
        const QByteArray bytes = Peer->read(FLimits.ReadChunk);
        if (bytes.isEmpty())
            break;
        // FPeers[Peer] is reached only after the contains check, so it never inserts a new entry.
        const qint64 lines = CountLines(FPeers[Peer], bytes);
        emit DataReceived(bytes, lines);
    }
}

void TCashControlListener::OnDisconnected(QTcpSocket *Peer)
{
    // Drains the remaining bytes first, so they are counted with this connection's line state.
    OnReadable(Peer);
    const auto it = FPeers.find(Peer);
    // The entry may already be gone, because Close emptied FPeers or a handler closed the listener
    // while draining.
    if (it == FPeers.end())
        return;
    const qint64 unfinished = it.value().Length > 0 ? 1 : 0;
    FPeers.erase(it);
    disconnect(Peer, nullptr, this, nullptr);
    Peer->deleteLater();
    if (unfinished > 0)
        emit DataReceived(QByteArray(), unfinished);
}

void TCashControlListener::OnDatagrams()
{
    while (FUdp && FUdp->hasPendingDatagrams()) {
        const QByteArray bytes = FUdp->receiveDatagram(kMaxDatagram).data();
        TLineState state;
        // "abc\r\ndef" gives 1 from CountLines plus 1 for the three pending bytes, so Lines is 2.
        const qint64 lines = CountLines(state, bytes) + (state.Length > 0 ? 1 : 0);
        emit DataReceived(bytes, lines);
    }
}

qint64 TCashControlListener::CountLines(TLineState &State, const QByteArray &Bytes) const
{
    qint64 lines = 0;
    for (const char c : Bytes) {
        // The CR already ended the line, so CR LF counts once, even when the two bytes arrive in
        // separate reads of one connection.
        if (c == '\n' && State.LastWasCR) { // the second half of CR LF
            State.LastWasCR = false;
            continue;
        }
        State.LastWasCR = c == '\r';
        if (c == '\r' || c == '\n') {
            ++lines;
            State.Length = 0;
        } else if (++State.Length >= FLimits.MaxLine) {
            ++lines;
            State.Length = 0;
        }
    }
    return lines;
}
