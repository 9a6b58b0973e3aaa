/*
 * Frames and unframes the messages of the register–OFD exchange and builds or reads the bodies of
 * its answers. encode puts a body behind the 24-byte header and ends it with a CRC. decode takes
 * one frame off the front of a byte stream, or reports that more bytes are needed. Tickets travel
 * as a TLV composite tag and refusals as five fixed bytes, and errorText names a refusal code.
 */
#include "emulator/ofd/OfdProtocol.h"

#include "common/Checksums.h"
#include "common/FiscalTlv.h"

namespace emu::ofd {

namespace {
const QByteArray kSignature = QByteArrayLiteral("TVOF");
constexpr quint8 kVersion = 1;
constexpr int kSerialSize = 16;
constexpr int kOperatorConfirmation = 7;

// Reads `bytes` bytes from `at` as a little-endian number, so 0x34 0x12 gives 0x1234; the caller
// must make sure those bytes exist.
quint32 le(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= quint32(static_cast<quint8>(b[at + i])) << (8 * i);
    return v;
}

// Appends the low `bytes` bytes of v, least significant first, so (0x1234, 2) adds 0x34 then 0x12.
void appendLe(QByteArray *out, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out->append(static_cast<char>((v >> (8 * i)) & 0xFF));
}
} // namespace

QByteArray encode(const Message &message)
{
    // The length field has two bytes, so a larger body gives an empty array rather than a frame
    // with a wrong length.
    if (message.body.size() > kMaxBody)
        return {};
    QByteArray out = kSignature;
    out.append(static_cast<char>(kVersion));
    out.append(static_cast<char>(message.kind));
    // A longer serial is cut to 16 bytes and a shorter one padded with spaces, which keeps the
    // header at 24 bytes.
    out += message.fnSerial.toLatin1().left(kSerialSize).leftJustified(kSerialSize, ' ');
    appendLe(&out, quint32(message.body.size()), 2);
    out += message.body;
    appendLe(&out, Crc16CcittFalse(out), 2);
    return out;
}

DecodeStatus decode(const QByteArray &data, Message *message, qsizetype *consumed, bool *badCrc)
{
    if (badCrc)
        *badCrc = false;
    // Only the part of the signature that has arrived is compared: a stream that starts wrongly is
    // Bad at once, while one holding just "TV" is still Incomplete.
    const qsizetype known = std::min<qsizetype>(data.size(), kSignature.size());
    if (data.left(known) != kSignature.left(known))
        return DecodeStatus::Bad;
    if (data.size() < kHeaderSize)
        return DecodeStatus::Incomplete;
    const quint8 version = static_cast<quint8>(data[4]);
    const quint8 kind = static_cast<quint8>(data[5]);
    if (version != kVersion || kind < 1 || kind > 3)
        return DecodeStatus::Bad;
    const qsizetype length = qsizetype(le(data, 22, 2));
    // A body length of 10 makes a whole message of 24 + 10 + 2 = 36 bytes.
    const qsizetype total = kHeaderSize + length + kCrcSize;
    if (data.size() < total)
        return DecodeStatus::Incomplete;
    // Nothing is written to *message or *consumed unless the CRC matches.
    if (Crc16CcittFalse(QByteArrayView(data).first(total - kCrcSize)) != le(data, total - kCrcSize, 2)) {
        if (badCrc)
            *badCrc = true;
        return DecodeStatus::Bad;
    }
    message->kind = static_cast<MessageKind>(kind);
    message->fnSerial = QString::fromLatin1(data.mid(6, kSerialSize)).trimmed();
    message->body = data.mid(kHeaderSize, length);
    *consumed = total;
    return DecodeStatus::Complete;
}

QByteArray ticketBody(const Ticket &ticket)
{
    TlvWriter inner;
    inner.addTime(1012, ticket.moment).addUInt32(1040, ticket.documentNumber).addString(1041, ticket.fnSerial)
        .addBytes(1078, ticket.operatorSign);
    return TlvWriter().addStlv(kOperatorConfirmation, inner).data();
}

std::optional<Ticket> parseTicket(const QByteArray &body)
{
    const auto nodes = TlvReader::parse(body);
    if (!nodes || nodes->size() != 1 || nodes->first().tag != kOperatorConfirmation)
        return std::nullopt;
    const TlvNode &t = nodes->first();
    const TlvNode *moment = t.find(1012);
    const TlvNode *number = t.find(1040);
    const TlvNode *serial = t.find(1041);
    const TlvNode *sign = t.find(1078);
    // The document number must be exactly four bytes, but the other three tags are taken at any
    // size.
    if (!moment || !number || !serial || !sign || number->value.size() != 4)
        return std::nullopt;
    Ticket ticket;
    ticket.moment = TlvReader::toTime(moment->value);
    ticket.documentNumber = quint32(TlvReader::toUInt(number->value));
    ticket.fnSerial = TlvReader::toString(serial->value).trimmed();
    ticket.operatorSign = sign->value;
    return ticket;
}

QByteArray refusalBody(const Refusal &refusal)
{
    QByteArray out;
    out.append(static_cast<char>(refusal.code & 0xFF));
    appendLe(&out, refusal.documentNumber, 4);
    return out;
}

std::optional<Refusal> parseRefusal(const QByteArray &body)
{
    // Any size other than the code byte plus a four-byte number is rejected.
    if (body.size() != 5)
        return std::nullopt;
    Refusal r;
    r.code = static_cast<quint8>(body[0]);
    r.documentNumber = le(body, 1, 4);
    return r;
}

QString errorText(int code)
{
    switch (code) {
    case kErrorFiscalSign: return QStringLiteral("Неверный фискальный признак");
    case kErrorFormat: return QStringLiteral("Неверный формат квитанции");
    case kErrorDocumentNumber: return QStringLiteral("Неверный номер ФД");
    case kErrorStorageNumber: return QStringLiteral("Неверный номер ФН");
    case kErrorCrc: return QStringLiteral("Неверный CRC");
    case kErrorOfdInn: return QStringLiteral("Неверный ИНН ОФД");
    default: return QStringLiteral("Неизвестный код ошибки");
    }
}

} // namespace emu::ofd
