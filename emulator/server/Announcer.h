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

private:
    void announce();

    QByteArray m_datagram;
    QHostAddress m_to;
    quint16 m_port;
    QUdpSocket m_socket;
    QTimer m_timer;
};

} // namespace emu
