#pragma once
// The receiving end of a CashControl link: a TCP or UDP port on every address of this computer
// where registers send the text they print. It runs on the thread that made it (the user
// interface's), through that thread's event loop, and holds bounded input only: at most
// MaxPeers connections at once (further ones are closed at once), a line counts as ended when it
// reaches MaxLine bytes, and each read takes at most ReadChunk bytes. Nothing received is
// interpreted beyond counting its lines.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

class TCashControlListener : public QObject {
    Q_OBJECT
public:
    enum class TProtocol { Tcp, Udp };
    struct TLimits {
        int MaxPeers = 16;
        qint64 MaxLine = 64 * 1024;
        qint64 ReadChunk = 64 * 1024;
    };

    explicit TCashControlListener(QObject *Parent = nullptr);
    explicit TCashControlListener(const TLimits &Limits, QObject *Parent = nullptr);
    ~TCashControlListener() override;

    // Closes what is open, then listens on Port; false with *Error when the port cannot be had.
    bool Open(TProtocol Protocol, quint16 Port, QString *Error);
    // Stops listening and closes every connection.
    void Close();
    bool IsOpen() const;
    int PeerCount() const { return int(FPeers.size()); }
    quint16 Port() const;

signals:
    // Bytes as they came, and the lines they completed. A line ends at CR, LF or CR LF, at
    // MaxLine bytes, at the end of a datagram and when its connection closes.
    void DataReceived(const QByteArray &Bytes, qint64 Lines);

private:
    // A connection's line in progress.
    struct TLineState {
        qint64 Length = 0;   // bytes of the unfinished line
        bool LastWasCR = false;
    };
    void OnConnection();
    void OnReadable(QTcpSocket *Peer);
    void OnDisconnected(QTcpSocket *Peer);
    void OnDatagrams();
    // Counts the lines that Bytes ends in the state.
    qint64 CountLines(TLineState &State, const QByteArray &Bytes) const;

    TLimits FLimits;
    QTcpServer *FServer = nullptr;
    QUdpSocket *FUdp = nullptr;
    QHash<QTcpSocket *, TLineState> FPeers;
};
