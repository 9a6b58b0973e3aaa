#include "driver/protocol/Frame.h"

#include <QString>

namespace zelmar::protocol {

uint16_t crc16CcittFalse(const char *data, qsizetype size, uint16_t crc)
{
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= static_cast<uint16_t>(static_cast<uint8_t>(data[i]) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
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
    if (buffer.at(0) != kStx) {
        // Drop everything up to the next possible frame start.
        const qsizetype next = buffer.indexOf(kStx, 1);
        *consumed = next < 0 ? buffer.size() : next;
        return FrameStatus::Corrupt;
    }
    if (buffer.size() < 3)
        return FrameStatus::Incomplete;
    const auto *raw = reinterpret_cast<const uint8_t *>(buffer.constData());
    const qsizetype length = raw[1] | (raw[2] << 8);
    const qsizetype total = length + kFrameOverhead;
    if (buffer.size() < total)
        return FrameStatus::Incomplete;
    const uint16_t expected = crc16CcittFalse(buffer.constData() + 1, length + 2);
    const uint16_t got = static_cast<uint16_t>(raw[3 + length] | (raw[4 + length] << 8));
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
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace zelmar::protocol
