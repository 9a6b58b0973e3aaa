#include "emulator/server/TcpServer.h"

#include <QTcpSocket>

namespace emu {

TcpServer::TcpServer(std::shared_ptr<Engine> engine, const LinkFaults &faults, QObject *parent)
    : QObject(parent), m_engine(std::move(engine)), m_faults(faults)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TcpServer::accept);
}

bool TcpServer::listen(const QHostAddress &address, quint16 port, QString *error)
{
    if (m_server.listen(address, port))
        return true;
    *error = m_server.errorString();
    return false;
}

void TcpServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto *session = new LinkSession(m_engine, m_faults, socket);
        connect(socket, &QTcpSocket::readyRead, session, [socket, session] { session->received(socket->readAll()); });
        connect(session, &LinkSession::answerReady, socket, [socket](const QByteArray &frame) {
            socket->write(frame);
            socket->flush(); // at once, not on the next turn of the event loop
        });
        connect(session, &LinkSession::dropRequested, socket, [socket] { socket->abort(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::errorOccurred, socket, [socket] {
            if (socket->state() == QAbstractSocket::UnconnectedState)
                socket->deleteLater();
        });
    }
}

} // namespace emu
