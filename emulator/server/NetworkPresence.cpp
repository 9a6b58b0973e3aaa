/*
 * Manages the register's network presence. start listens on the configured TCP address and port
 * and may begin announcing; a negative port disables TCP. restart closes the listener and
 * announcer, records in the store that a network start has begun, and after a delay comeBack reads
 * the stored link settings. comeBack then listens on the new address and port, falling back to the
 * previous ones if that fails, announces again and asks the OFD sender to retry. m_address and
 * m_port always hold where the server last listened successfully.
 */
#include "emulator/server/NetworkPresence.h"

#include "emulator/engine/Engine.h"
#include "emulator/engine/NetworkLink.h"
#include "emulator/engine/OfdSender.h"
#include "emulator/engine/StatusState.h"
#include "emulator/server/Announcer.h"
#include "emulator/server/TcpServer.h"
#include "emulator/store/Store.h"

#include <QNetworkInterface>

namespace emu {

NetworkPresence::NetworkPresence(std::shared_ptr<Engine> engine, Settings settings, TReport say, TReport warn,
                                 QObject *parent)
    : QObject(parent), m_engine(std::move(engine)), m_settings(std::move(settings)), m_say(std::move(say)),
      m_warn(std::move(warn)), m_address(m_settings.bindAddress)
{
    m_restartTimer.setSingleShot(true);
    connect(&m_restartTimer, &QTimer::timeout, this, &NetworkPresence::comeBack);
}

NetworkPresence::~NetworkPresence() = default;

bool NetworkPresence::isLocalAddress(const QHostAddress &address)
{
    // Loopback and every interface address count as local; tolerant comparison also treats an
    // IPv4-mapped IPv6 address as equal to its IPv4 form.
    if (address.isLoopback())
        return true;
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.isEqual(address, QHostAddress::TolerantConversion))
            return true;
    return false;
}

bool NetworkPresence::start(QString *error)
{
    // A negative port means no TCP at all, which is not an error.
    if (m_settings.tcpPort < 0)
        return true;
    if (!listen(m_settings.bindAddress, quint16(m_settings.tcpPort), error))
        return false;
    m_say(QStringLiteral("tcp %1:%2").arg(m_address.toString()).arg(m_port));
    if (m_settings.announce)
        startAnnouncing();
    return true;
}

bool NetworkPresence::listen(const QHostAddress &address, quint16 port, QString *error)
{
    // One TcpServer is created on first use and reused across restarts.
    if (!m_tcp)
        m_tcp = std::make_unique<TcpServer>(m_engine, m_settings.faults);
    if (!m_tcp->listen(address, port, error))
        return false;
    // The address and port are read back from the server, so a requested port 0 becomes the port
    // actually bound; they are updated only on success.
    m_address = m_tcp->serverAddress();
    m_port = m_tcp->serverPort();
    return true;
}

void NetworkPresence::startAnnouncing()
{
    // The old announcer is destroyed first, so after a refusal below nothing is announced.
    m_announcer.reset();
    QString why;
    const QString announced = Announcer::addressToAnnounce(m_address, m_settings.announceTo, &why);
    if (announced.isEmpty()) {
        m_warn(QStringLiteral("warning: ") + why);
        return;
    }
    QString serialNumber;
    // The serial number is read from the store when announcing starts.
    m_engine->transact([&serialNumber](Store &s) { serialNumber = s.strValue(key::serialNumber); });
    m_announcer = std::make_unique<Announcer>(Announcer::datagramFor(serialNumber, announced, m_port),
                                              m_settings.announceTo, m_settings.announcePort);
    m_announcer->start();
    m_say(QStringLiteral("announce %1:%2").arg(m_settings.announceTo.toString()).arg(m_settings.announcePort));
}

void NetworkPresence::restart()
{
    if (m_tcp)
        m_tcp->close();
    m_announcer.reset();
    m_engine->transact([this](Store &s) { beginNetworkStart(s, m_engine->profile()); });
    // A negative restartMs uses the restart time of the engine's profile.
    const int ms = m_settings.restartMs >= 0 ? m_settings.restartMs : restartTimeMs(m_engine->profile());
    m_say(QStringLiteral("restarting"));
    m_restartTimer.start(ms);
}

void NetworkPresence::comeBack()
{
    NetworkLink link;
    m_engine->transact([this, &link](Store &s) { link = readNetworkLink(s, m_engine->profile()); });
    // A register that never listened and whose stored link has exchange off stays without TCP.
    if (!m_tcp && !link.exchangeOn) { // never on the network, and not asked to be
        m_say(QStringLiteral("restarted"));
        emit restarted();
        return;
    }
    QHostAddress address = m_address;
    if (link.dhcp) {
        // With DHCP the address comes from the settings, not from the store.
        address = m_settings.dhcpAddress;
    } else {
        QHostAddress configured;
        // A static address is used only if it parses as IPv4 and belongs to this computer;
        // otherwise the register keeps its current address.
        if (configured.setAddress(link.staticAddress) && configured.protocol() == QAbstractSocket::IPv4Protocol
            && isLocalAddress(configured))
            address = configured;
        else
            m_warn(QStringLiteral("warning: the configured address %1 is not on this computer; the register stays on %2")
                       .arg(link.staticAddress, m_address.toString()));
    }
    // The stored port is cast to 16 bits as it stands.
    const quint16 port = quint16(link.port);
    QString error;
    if (!listen(address, port, &error)) {
        m_warn(QStringLiteral("warning: tcp %1:%2: %3; the register stays on %4:%5")
                   .arg(address.toString()).arg(port).arg(error, m_address.toString()).arg(m_port));
        // Falls back to the last address and port that worked; if that also fails, the register
        // stays off the network.
        if (!listen(m_address, m_port, &error))
            m_warn(QStringLiteral("tcp %1:%2: %3; the register is off the network").arg(m_address.toString()).arg(m_port).arg(error));
    }
    if (m_tcp && m_tcp->isListening()) {
        // With DHCP, the address actually bound is written back to the store.
        if (link.dhcp)
            m_engine->transact([this](Store &s) { finishNetworkStart(s, m_engine->profile(), m_address.toString()); });
        m_say(QStringLiteral("tcp %1:%2").arg(m_address.toString()).arg(m_port));
        if (m_settings.announce)
            startAnnouncing();
    }
    // On its new link the register offers its waiting documents to the OFD at once.
    m_engine->ofdSender().retryNow();
    m_say(QStringLiteral("restarted"));
    emit restarted();
}

} // namespace emu
