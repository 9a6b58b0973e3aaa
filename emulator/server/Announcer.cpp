/*
 * Sends one fixed UDP datagram to a single address and port: start sends it immediately, then the
 * timer repeats it every kIntervalMs. The static helpers build that datagram and choose which
 * local address it names.
 */
#include "emulator/server/Announcer.h"

#include <QNetworkInterface>

namespace emu {

namespace {
constexpr int kIntervalMs = 1000;
} // namespace

Announcer::Announcer(QByteArray datagram, QHostAddress to, quint16 port, QObject *parent)
    : QObject(parent), m_datagram(std::move(datagram)), m_to(std::move(to)), m_port(port)
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &Announcer::announce);
}

QByteArray Announcer::datagramFor(const QString &serial, const QString &address, quint16 tcpPort)
{
    return QStringLiteral("SN=%1;IP=%2; port=%3").arg(serial, address).arg(tcpPort).toLatin1();
}

QString Announcer::addressToAnnounce(const QHostAddress &listening, const QHostAddress &to, QString *why)
{
    QString address;
    if (listening != QHostAddress(QHostAddress::AnyIPv4) && listening != QHostAddress(QHostAddress::Any)
        && listening != QHostAddress(QHostAddress::AnyIPv6)) {
        address = listening.toString();
    } else {
        for (const QHostAddress &a : QNetworkInterface::allAddresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
                address = a.toString();
                break;
            }
        if (address.isEmpty())
            address = QHostAddress(QHostAddress::LocalHost).toString();
    }
    // A loopback address can only be reached from this computer, so it is not announced to
    // receivers elsewhere.
    if (QHostAddress(address).isLoopback() && !to.isLoopback()) {
        *why = QStringLiteral("the register can be reached on this computer only (%1); nothing is announced to %2")
                   .arg(address, to.toString());
        return {};
    }
    return address;
}

void Announcer::start()
{
    // Sends once immediately, since the timer's first timeout comes only after a full interval.
    announce();
    m_timer.start();
}

void Announcer::announce()
{
    m_socket.writeDatagram(m_datagram, m_to, m_port);
}

} // namespace emu
