#pragma once
// Frames on every link:
//   frame = 0x02, length (u16 LE, bytes of body), body, CRC-16/CCITT-FALSE of length+body (u16 LE)
// A request body is command (u16 LE) and the command's inputs; an answer body is command (u16 LE),
// result (u8) and, when the result is 0, the command's outputs.

#include <QByteArray>
#include <cstdint>

namespace zelmar::protocol {

constexpr char kStx = 0x02;
constexpr int kMaxBody = 0xFFFF;
constexpr int kFrameOverhead = 5; // STX, two length bytes, two CRC bytes

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial 0xFFFF, no reflection, no final xor.
uint16_t crc16CcittFalse(const char *data, qsizetype size, uint16_t crc = 0xFFFF);
inline uint16_t crc16CcittFalse(const QByteArray &data) { return crc16CcittFalse(data.constData(), data.size()); }

// Wraps a body in a frame. A body longer than kMaxBody cannot be framed: returns an empty array.
QByteArray encodeFrame(const QByteArray &body);

enum class FrameStatus {
    Complete,   // a whole frame was taken; *body holds it and *consumed its length in bytes
    Incomplete, // more bytes are needed
    Corrupt     // the bytes do not start a valid frame; *consumed bytes should be dropped
};

// Looks for one frame at the start of buffer.
FrameStatus decodeFrame(const QByteArray &buffer, QByteArray *body, qsizetype *consumed);

// Hexadecimal text of bytes: two upper-case digits per byte, single blanks between.
QString toHexText(const QByteArray &bytes);

} // namespace zelmar::protocol
