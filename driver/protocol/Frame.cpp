/*
 * Wraps bodies in frames and takes frames back out of a receive buffer. Both sides use one
 * table-driven CRC-16/CCITT-FALSE over the two length bytes and the body. The decoder reports how
 * many leading bytes to drop, so a caller can keep calling it on a growing buffer until a whole
 * frame arrives. Also renders bytes as blank-separated hex text.
 */
#include "driver/protocol/Frame.h"

#include <QString>
#include <array>

namespace zelmar::protocol {

namespace {

// The check word of every byte value, worked out once: a byte at a time instead of a bit.
constexpr std::array<uint16_t, 256> kCrcTable = [] {
    std::array<uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        // The table entry is the CRC after the byte is shifted through all eight polynomial steps
        // from byte << 8, so the main loop needs one lookup per byte.
        auto crc = static_cast<uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
        table[byte] = crc;
    }
    return table;
}();

} // namespace

uint16_t crc16CcittFalse(const char *data, qsizetype size, uint16_t crc)
{
    // The CRC's top byte, xored with the next data byte, picks the table entry, and the CRC's low
    // byte shifts up to meet it.
    for (qsizetype i = 0; i < size; ++i)
        crc = static_cast<uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ static_cast<uint8_t>(data[i])) & 0xFF]);
    return crc;
}

QByteArray encodeFrame(const QByteArray &body)
{
    if (body.size() > kMaxBody)
        return {};
    QByteArray frame;
    frame.reserve(body.size() + kFrameOverhead);
    frame.append(kStx);
    frame.append(static_cast<char>(body.size() & 0xFF));
    frame.append(static_cast<char>((body.size() >> 8) & 0xFF));
    frame.append(body);
    // The sum skips the STX and covers the length bytes and body, and it is stored low byte first.
    const uint16_t crc = crc16CcittFalse(frame.constData() + 1, frame.size() - 1);
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(crc >> 8));
    return frame;
}

FrameStatus decodeFrame(const QByteArray &buffer, QByteArray *body, qsizetype *consumed)
{
    *consumed = 0;
    if (buffer.isEmpty())
        return FrameStatus::Incomplete;
    // Example: a buffer 41 42 02 ... gives consumed 2, and a buffer with no STX at all is dropped
    // whole.
    if (buffer.at(0) != kStx) {
        // Drop everything up to the next possible frame start.
        const qsizetype next = buffer.indexOf(kStx, 1);
        *consumed = next < 0 ? buffer.size() : next;
        return FrameStatus::Corrupt;
    }
    // Three bytes are the fewest that include the length field.
    if (buffer.size() < 3)
        return FrameStatus::Incomplete;
    const auto *raw = reinterpret_cast<const uint8_t *>(buffer.constData());
    const qsizetype length = raw[1] | (raw[2] << 8);
    const qsizetype total = length + kFrameOverhead;
    if (buffer.size() < total)
        return FrameStatus::Incomplete;
    const uint16_t expected = crc16CcittFalse(buffer.constData() + 1, length + 2);
    const uint16_t got = static_cast<uint16_t>(raw[3 + length] | (raw[4 + length] << 8));
    // On a mismatch only the STX is dropped, so a real frame that starts inside these bytes can
    // still be found on the next call.
    if (expected != got) {
        *consumed = 1;
        return FrameStatus::Corrupt;
    }
    *body = buffer.mid(3, length);
    *consumed = total;
    return FrameStatus::Complete;
}

QString toHexText(const QByteArray &bytes)
{
    // n bytes need 2n digits and n - 1 blanks, hence 3n - 1; the empty case returns early so that
    // size never goes negative.
    if (bytes.isEmpty())
        return QString();
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    QString text(bytes.size() * 3 - 1, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            *out++ = u' ';
        const auto byte = static_cast<uint8_t>(bytes[i]);
        *out++ = kDigits[byte >> 4];
        *out++ = kDigits[byte & 0x0F];
    }
    return text;
}

} // namespace zelmar::protocol
