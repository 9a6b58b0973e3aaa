/*
 * Turns raw line bytes into XMODEM-CRC replies: start() puts the receiver in Waiting and yields
 * the 'C' request, feed() buffers what arrives and parses as many whole blocks as the buffer
 * holds, and silence() answers a quiet period by asking again. The three share the buffer, the
 * expected block number and the silence count, and data() grows by each accepted block. Once the
 * state is Done, Cancelled or Failed, feed() and silence() return nothing.
 */
#include "emulator/server/XmodemReceiver.h"

#include "common/Checksums.h"

namespace emu {

namespace {
constexpr int kHeader = 3;  // start byte, number, complement
constexpr int kTrailer = 2; // CRC
} // namespace

// An initial value of 0 makes this the XMODEM variant of CRC-16-CCITT.
quint16 XmodemReceiver::crc(QByteArrayView bytes) { return Crc16CcittFalse(bytes, 0); }

QByteArray XmodemReceiver::start()
{
    m_state = State::Waiting;
    return QByteArray(1, kCrcMode);
}

QByteArray XmodemReceiver::feed(const QByteArray &bytes)
{
    QByteArray reply;
    if (finished())
        return reply;
    m_buffer += bytes;
    // Any bytes at all reset the count, so kMaxSilences counts only quiet periods in a row.
    m_silences = 0;
    while (!m_buffer.isEmpty() && !finished()) {
        const char head = m_buffer.at(0);
        if (head == kEot) {
            m_buffer.remove(0, 1);
            m_state = State::Done;
            reply += kAck;
            break;
        }
        if (head == kCan) {
            // A lone CAN at the end of the buffer waits for the next byte; a CAN followed by
            // anything else is dropped below as noise.
            if (m_buffer.size() < 2)
                break; // a second CAN is needed
            if (m_buffer.at(1) == kCan) {
                m_state = State::Cancelled;
                break;
            }
            m_buffer.remove(0, 1);
            continue;
        }
        if (head != kSoh && head != kStx) {
            m_buffer.remove(0, 1); // noise between blocks
            continue;
        }
        // An SOH block takes 3 + 128 + 2 = 133 bytes and an STX block 3 + 1024 + 2 = 1029; a
        // shorter buffer waits for the rest.
        const int size = head == kSoh ? 128 : 1024;
        const int total = kHeader + size + kTrailer;
        if (m_buffer.size() < total)
            break;
        const QByteArray packet = m_buffer.left(total);
        m_buffer.remove(0, total);
        const int number = uchar(packet.at(1));
        const QByteArray data = packet.mid(kHeader, size);
        const quint16 sent = quint16((uchar(packet.at(kHeader + size)) << 8) | uchar(packet.at(kHeader + size + 1)));
        // The block is already removed from the buffer, so a NAK lets the sender's resend start
        // parsing fresh. Block 1 must carry 0xFE as its complement.
        if (number + uchar(packet.at(2)) != 0xFF || crc(data) != sent) {
            reply += kNak;
            continue;
        }
        // m_expected keeps counting past 255; masking compares it with the 8-bit number, so after
        // block 255 the expected 256 matches block 0.
        if (number == (m_expected & 0xFF)) {
            m_data += data;
            ++m_expected;
            m_state = State::Receiving;
            reply += kAck;
        } else if (number == ((m_expected - 1) & 0xFF)) {
            reply += kAck; // the sender missed the acknowledgement: the same block again
        } else {
            // Finishing here stops the loop, so bytes after this block stay unparsed.
            m_state = State::Failed;
            reply += QByteArray(2, kCan);
        }
    }
    return reply;
}

QByteArray XmodemReceiver::silence()
{
    if (finished())
        return {};
    // A partial block is thrown away so that the sender's resend is parsed from its start byte.
    m_buffer.clear();
    if (++m_silences >= kMaxSilences) {
        m_state = State::Failed;
        return QByteArray(2, kCan);
    }
    // Before the first block the CRC request is repeated; afterwards NAK asks for the awaited
    // block again.
    return QByteArray(1, m_state == State::Waiting ? kCrcMode : kNak);
}

} // namespace emu
