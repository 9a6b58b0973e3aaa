#pragma once
// What a register connected to a CashControl system does: every line it prints goes out at once
// over TCP to the CashControl receiver, in code page 866, ended by CR LF. Lines printed while the
// receiver cannot be reached wait (the newest kMaxWaiting of them) and go when it can again; the
// sender tries again every few seconds.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <memory>

class QTcpSocket;

namespace emu {
class Engine;

class CashControlSender : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxWaiting = 10000;

    // Sends what is printed from now on.
    CashControlSender(std::shared_ptr<Engine> engine, QString host, quint16 port);
    ~CashControlSender() override;

    void start();
    qint64 linesSent() const { return m_sent; }

private:
    void poll();
    void connectNow();
    void flush();

    std::shared_ptr<Engine> m_engine;
    QString m_host;
    quint16 m_port;
    QTcpSocket *m_socket;
    QTimer m_pollTimer;
    QTimer m_retryTimer;
    qint64 m_lastId = 0;
    std::deque<QByteArray> m_waiting;
    qint64 m_sent = 0;
};

// "HOST:PORT" (a name or an address; an IPv6 address in brackets) split; false when it is not one.
bool parseHostPort(const QString &text, QString *host, quint16 *port);

} // namespace emu
