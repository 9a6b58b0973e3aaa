#pragma once
// The emulator's TCP side: every connection is a link of its own to the one register.

#include "emulator/server/LinkSession.h"

#include <QHostAddress>
#include <QTcpServer>

namespace emu {

class TcpServer : public QObject {
    Q_OBJECT
public:
    TcpServer(std::shared_ptr<Engine> engine, const LinkFaults &faults, QObject *parent = nullptr);
    // Port 0 takes a free port; serverPort() tells which.
    bool listen(const QHostAddress &address, quint16 port, QString *error);
    quint16 serverPort() const { return m_server.serverPort(); }
    QHostAddress serverAddress() const { return m_server.serverAddress(); }

private:
    void accept();

    std::shared_ptr<Engine> m_engine;
    LinkFaults m_faults;
    QTcpServer m_server;
};

} // namespace emu
