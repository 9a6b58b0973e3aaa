#pragma once
// The register on the network: its TCP server and its announcements, first on the address the
// command line gives, and after every restart on the address its settings tables name.
//
// A restart takes the register off the network at once (the server stops listening, every
// connection is dropped, the announcements stop; a DHCP link reports that it has no address)
// and brings it back after the model's restart time:
// - a static address is used when this computer has it (every 127.0.0.0/8 address counts);
//   otherwise the register stays on the address it had, and says so;
// - a DHCP link "obtains" the DHCP address (an option, the loopback address by default), which
//   it then reports in its tables;
// - the port is the register's TCP port from its tables.
// The network comes up when the register was served over TCP, or when its tables say that it
// works over the network.

#include "emulator/server/LinkSession.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

namespace emu {

class Announcer;
class Engine;
class TcpServer;

class NetworkPresence : public QObject {
    Q_OBJECT
public:
    struct Settings {
        int tcpPort = -1; // from the command line; -1: not served over TCP at start
        QHostAddress bindAddress = QHostAddress(QHostAddress::LocalHost);
        bool announce = false;
        QHostAddress announceTo = QHostAddress(QHostAddress::LocalHost);
        quint16 announcePort = 16327;
        QHostAddress dhcpAddress = QHostAddress(QHostAddress::LocalHost);
        int restartMs = -1; // -1: the model's restart time
        LinkFaults faults;
    };
    using TReport = std::function<void(const QString &Line)>;

    NetworkPresence(std::shared_ptr<Engine> engine, Settings settings, TReport say, TReport warn,
                    QObject *parent = nullptr);
    ~NetworkPresence() override;

    // Comes up on the command line's address. False with *error when it cannot listen there.
    bool start(QString *error);
    // The register restarts: off the network now, back on its configured address later.
    // A restart during a restart begins the wait again.
    void restart();
    bool restarting() const { return m_restartTimer.isActive(); }

    TcpServer *tcp() const { return m_tcp.get(); }

    // True when this computer has the address, so that a server can listen on it.
    static bool isLocalAddress(const QHostAddress &address);

signals:
    // The register is back on the network after a restart (or came back without it).
    void restarted();

private:
    bool listen(const QHostAddress &address, quint16 port, QString *error);
    void startAnnouncing();
    void comeBack();

    std::shared_ptr<Engine> m_engine;
    Settings m_settings;
    TReport m_say;
    TReport m_warn;
    std::unique_ptr<TcpServer> m_tcp;
    std::unique_ptr<Announcer> m_announcer;
    QHostAddress m_address; // where the register is (or was last) on the network
    quint16 m_port = 0;
    QTimer m_restartTimer;
};

} // namespace emu
