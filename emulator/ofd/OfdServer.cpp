/*
 * Plays the OFD side of the exchange over TCP. Each connection keeps its own receive buffer. Whole
 * messages are cut from that buffer as bytes arrive, then checked and answered on the same socket.
 * Once the document number has been read, the mode chooses the reply: a checked ticket, a fixed
 * refusal or nothing. Counters and the report callback record what passed.
 */
#include "emulator/ofd/OfdServer.h"

#include "common/FiscalTlv.h"
#include "emulator/engine/FiscalSign.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace emu::ofd {

namespace {
// A peer that sends this much without a whole message is not speaking our protocol.
constexpr qsizetype kMaxBuffered = kHeaderSize + kMaxBody + kCrcSize;
constexpr int kDocumentNumberTag = 1040;
constexpr int kStorageSerialTag = 1041;
constexpr int kFiscalSignTag = 1077;
constexpr int kFirstDocumentType = 1;
constexpr int kLastDocumentType = 41;
} // namespace

OfdServer::OfdServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &OfdServer::onConnection);
}

OfdServer::~OfdServer() = default;

void OfdServer::setMode(AnswerMode mode, int refusalCode)
{
    m_mode = mode;
    m_refusalCode = refusalCode;
}

bool OfdServer::listen(const QHostAddress &address, quint16 port, QString *error)
{
    if (m_server->listen(address, port))
        return true;
    if (error)
        *error = m_server->errorString();
    return false;
}

quint16 OfdServer::serverPort() const { return m_server->serverPort(); }
QHostAddress OfdServer::serverAddress() const { return m_server->serverAddress(); }

void OfdServer::onConnection()
{
    // A single newConnection signal can stand for several queued sockets, so all pending ones are
    // taken. On disconnect, a socket's buffer is dropped and the socket is deleted later.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void OfdServer::onReadable(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // This loops because one read can carry several messages, or the end of one and the start of
    // the next.
    for (;;) {
        Message message;
        qsizetype consumed = 0;
        bool badCrc = false;
        const DecodeStatus status = decode(buffer, &message, &consumed, &badCrc);
        if (status == DecodeStatus::Incomplete) {
            // If the buffer is larger than any possible message and still decodes as Incomplete,
            // the connection is aborted.
            if (buffer.size() > kMaxBuffered)
                socket->abort();
            return;
        }
        if (status == DecodeStatus::Bad) {
            // On a CRC fault the header's serial field (offsets 6 to 21) is read back so the
            // refusal can name the storage. The stream is then dropped, because the next frame
            // boundary is unknown.
            if (badCrc && buffer.size() >= 22)
                socket->write(refusal(QString::fromLatin1(buffer.mid(6, 16)).trimmed(), kErrorCrc, 0));
            if (m_report)
                m_report(QStringLiteral("ofd: unreadable message, %1").arg(badCrc ? QStringLiteral("bad CRC") : QStringLiteral("bad format")));
            buffer.clear();
            socket->disconnectFromHost();
            return;
        }
        buffer.remove(0, consumed);
        const QByteArray answer = answerFor(message);
        if (!answer.isEmpty())
            socket->write(answer);
    }
}

QByteArray OfdServer::refusal(const QString &fnSerial, int code, quint32 number)
{
    if (m_report)
        m_report(QStringLiteral("ofd: refused FN %1 FD %2: %3").arg(fnSerial).arg(number).arg(code));
    return encode({MessageKind::Refusal, fnSerial, refusalBody({code, number})});
}

QByteArray OfdServer::answerFor(const Message &message)
{
    // Every complete message counts as received, whatever its kind or answer.
    ++m_received;
    if (message.kind != MessageKind::Document)
        return refusal(message.fnSerial, kErrorFormat, 0);
    const auto nodes = TlvReader::parse(message.body);
    // The body must be one composite tag numbered as a document type from 1 to 41.
    if (!nodes || nodes->size() != 1 || nodes->first().tag < kFirstDocumentType || nodes->first().tag > kLastDocumentType)
        return refusal(message.fnSerial, kErrorFormat, 0);
    const QByteArray &document = nodes->first().value;
    const auto tags = TlvReader::parse(document);
    const TlvNode *number = tags ? TlvReader::find(*tags, kDocumentNumberTag) : nullptr;
    const quint32 documentNumber = number ? quint32(TlvReader::toUInt(number->value)) : 0;
    if (m_report)
        m_report(QStringLiteral("ofd: document FN %1 FD %2").arg(message.fnSerial).arg(documentNumber));
    // Silent and Refuse answer before any further checks, with a missing number read as 0.
    if (m_mode == AnswerMode::Silent)
        return {};
    if (m_mode == AnswerMode::Refuse)
        return refusal(message.fnSerial, m_refusalCode, documentNumber);
    if (!tags || !number || number->value.size() != 4)
        return refusal(message.fnSerial, kErrorDocumentNumber, 0);
    const TlvNode *serial = TlvReader::find(*tags, kStorageSerialTag);
    if (!serial || TlvReader::toString(serial->value).trimmed() != message.fnSerial)
        return refusal(message.fnSerial, kErrorStorageNumber, documentNumber);
    const TlvNode &sign = tags->last();
    // The signed part is the document without its last tag and that tag's 4 header bytes. For
    // example, a 100-byte document ending in a 4-byte sign gives 92 signed bytes.
    const QByteArray signedPart = document.left(document.size() - 4 - sign.value.size());
    if (sign.tag != kFiscalSignTag || !fn::verifySignature(message.fnSerial, signedPart, sign.value))
        return refusal(message.fnSerial, kErrorFiscalSign, documentNumber);

    Ticket ticket;
    ticket.documentNumber = documentNumber;
    ticket.moment = QDateTime::currentDateTime();
    ticket.fnSerial = message.fnSerial;
    // The operator sign is derived from the storage serial, the document number and the fiscal
    // sign held in the sign tag.
    ticket.operatorSign = fn::operatorSign(message.fnSerial, documentNumber, fn::fiscalSignOf(sign.value));
    ++m_tickets;
    if (m_report)
        m_report(QStringLiteral("ofd: ticket FN %1 FD %2").arg(message.fnSerial).arg(documentNumber));
    return encode({MessageKind::Ticket, message.fnSerial, ticketBody(ticket)});
}

} // namespace emu::ofd
