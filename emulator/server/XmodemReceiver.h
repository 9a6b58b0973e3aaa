#pragma once
// The receiving side of XMODEM with a 16-bit CRC (and its 1 KiB blocks): what the register
// runs on its serial line while it takes a firmware image.
//
// The receiver asks for CRC mode with 'C' until the first block comes; each block is
// SOH (128 bytes) or STX (1024 bytes), its number, the number's complement, the data and the
// CRC-16 (polynomial 1021h, initial 0) high byte first. A sound block with the expected number
// is taken and acknowledged (ACK); a repeated block is acknowledged again and dropped; a block
// whose number or CRC is wrong is refused (NAK) and sent again by the sender; a block out of
// order ends the transfer (CAN CAN). EOT ends it well; CAN CAN from the sender cancels it. A
// silence while a block is awaited asks again; ten silences in a row give up.

#include <QByteArray>

namespace emu {

class XmodemReceiver {
public:
    enum class State { Waiting, Receiving, Done, Cancelled, Failed };

    static constexpr char kSoh = 0x01;
    static constexpr char kStx = 0x02;
    static constexpr char kEot = 0x04;
    static constexpr char kAck = 0x06;
    static constexpr char kNak = 0x15;
    static constexpr char kCan = 0x18;
    static constexpr char kCrcMode = 'C';
    static constexpr int kMaxSilences = 10;

    // The first request to the sender.
    QByteArray start();
    // Bytes from the line; returns what to send back.
    QByteArray feed(const QByteArray &bytes);
    // Nothing arrived for a while; returns what to send back.
    QByteArray silence();

    State state() const { return m_state; }
    bool finished() const { return m_state == State::Done || m_state == State::Cancelled || m_state == State::Failed; }
    // The data of the blocks taken, in order (the last block's padding included).
    const QByteArray &data() const { return m_data; }

    // CRC-16/XMODEM.
    static quint16 crc(QByteArrayView bytes);

private:
    QByteArray m_buffer;
    QByteArray m_data;
    int m_expected = 1;
    int m_silences = 0;
    State m_state = State::Waiting;
};

} // namespace emu
