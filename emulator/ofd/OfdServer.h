#pragma once
// A stand-in OFD: accepts documents from registers over TCP and answers each with a ticket
// (or, when told so, with a refusal, or not at all). It checks what an OFD checks: the message's
// CRC, its format, the storage's number, the document's number and its fiscal sign.

#include "emulator/ofd/OfdProtocol.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace emu::ofd {

enum class AnswerMode {
    Ticket,  // a ticket for every sound document
    Refuse,  // a refusal with the configured code for every document
    Silent,  // reads, answers nothing
};

class OfdServer : public QObject {
    Q_OBJECT
public:
    explicit OfdServer(QObject *parent = nullptr);
    ~OfdServer() override;

    void setMode(AnswerMode mode, int refusalCode = kErrorFormat);
    // Called with one line per document received and per answer, for the program's output.
    void setReport(std::function<void(const QString &)> report) { m_report = std::move(report); }

    bool listen(const QHostAddress &address, quint16 port, QString *error);
    quint16 serverPort() const;
    QHostAddress serverAddress() const;

    int documentsReceived() const { return m_received; }
    int ticketsSent() const { return m_tickets; }

private:
    void onConnection();
    void onReadable(QTcpSocket *socket);
    // The answer to one message; empty when none is due.
    QByteArray answerFor(const Message &message);
    QByteArray refusal(const QString &fnSerial, int code, quint32 number);

    QTcpServer *m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    AnswerMode m_mode = AnswerMode::Ticket;
    int m_refusalCode = kErrorFormat;
    std::function<void(const QString &)> m_report;
    int m_received = 0;
    int m_tickets = 0;
};

} // namespace emu::ofd
