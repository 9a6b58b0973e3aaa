#pragma once
// Announces the register on the network, as registers with a network interface do: once a
// second a UDP datagram "SN=<serial>;IP=<address>; port=<tcp port>".

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

namespace emu {

class Announcer : public QObject {
    Q_OBJECT
public:
    // The port registers announce themselves to.
    static constexpr quint16 kDefaultPort = 16327;

    Announcer(QByteArray datagram, QHostAddress to, quint16 port, QObject *parent = nullptr);
    void start();

    static QByteArray datagramFor(const QString &serial, const QString &address, quint16 tcpPort);

    // The address to announce for a server listening on Listening, when announcements go to
    // To: the listening address, or for a server on every address one of this computer's
    // network addresses. Only what the receivers can reach is announced: a loopback address
    // goes to loopback receivers only. Empty, with *why, when there is nothing to announce.
    static QString addressToAnnounce(const QHostAddress &listening, const QHostAddress &to, QString *why);

private:
    void announce();

    QByteArray m_datagram;
    QHostAddress m_to;
    quint16 m_port;
    QUdpSocket m_socket;
    QTimer m_timer;
};

} // namespace emu
