#pragma once
// The exchange between the register and the OFD: one message each way per document.
//
// A message (all integers little-endian):
//   offset 0   4 bytes   signature "TVOF"
//          4   1 byte    version, 1
//          5   1 byte    kind: 1 a document (register to OFD), 2 a ticket, 3 a refusal (OFD to register)
//          6   16 bytes  the storage's serial number, ASCII, padded with spaces
//          22  2 bytes   length of the body
//          24  body
//          end 2 bytes   CRC-16/CCITT-FALSE of everything before it
//
// The body of a document is the document as a composite tag numbered by its type (the storage's
// TLV). A ticket is the composite tag 7 (operator's confirmation) holding 1012 the date and time
// of the ticket, 1040 the document number, 1041 the storage's serial and 1078 the operator's
// sign. A refusal is one byte of the operator's error code (1 wrong fiscal sign, 2 wrong format,
// 3 wrong document number, 4 wrong storage number, 5 wrong CRC, 6 wrong OFD INN) followed by the
// document number (4 bytes).

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace emu::ofd {

enum class MessageKind : quint8 { Document = 1, Ticket = 2, Refusal = 3 };

// Operator error codes of a refusal.
enum OfdError : int {
    kErrorFiscalSign = 1,
    kErrorFormat = 2,
    kErrorDocumentNumber = 3,
    kErrorStorageNumber = 4,
    kErrorCrc = 5,
    kErrorOfdInn = 6,
};

constexpr int kHeaderSize = 24;
constexpr int kCrcSize = 2;
constexpr int kMaxBody = 0xFFFF;

struct Message {
    MessageKind kind = MessageKind::Document;
    QString fnSerial;
    QByteArray body;
};

QByteArray encode(const Message &message);

enum class DecodeStatus { Complete, Incomplete, Bad };
// Takes one message from the front of data: Complete with *consumed set, Incomplete when more
// bytes are needed, Bad when the bytes cannot be a message (wrong signature, version, kind or
// CRC). *badCrc tells a CRC mismatch from the other faults.
DecodeStatus decode(const QByteArray &data, Message *message, qsizetype *consumed, bool *badCrc = nullptr);

struct Ticket {
    quint32 documentNumber = 0;
    QDateTime moment;
    QString fnSerial;
    QByteArray operatorSign;
};
QByteArray ticketBody(const Ticket &ticket);
std::optional<Ticket> parseTicket(const QByteArray &body);

struct Refusal {
    int code = 0;
    quint32 documentNumber = 0;
};
QByteArray refusalBody(const Refusal &refusal);
std::optional<Refusal> parseRefusal(const QByteArray &body);

// The text of an operator error code, as the register's exchange log shows it.
QString errorText(int code);

} // namespace emu::ofd
