#include "emulator/server/Announcer.h"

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

void Announcer::start()
{
    announce();
    m_timer.start();
}

void Announcer::announce()
{
    m_socket.writeDatagram(m_datagram, m_to, m_port);
}

} // namespace emu
