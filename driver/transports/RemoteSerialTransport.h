#pragma once
// A serial port of another computer (connection types 1 and 2): port ComNumber of the print
// server ComputerName (PrintServer.h), reached over telnet with the serial options of RFC 2217.
// The line is set to BaudRate, 8 data bits, no parity, one stop bit; frames go through with the
// telnet escape doubled. While the link is open the server keeps the port for this user.

#include "driver/transports/DescriptorTransport.h"

#include <QSet>

namespace zelmar {

class RemoteSerialTransport : public TcpTransport {
public:
    explicit RemoteSerialTransport(const ConnectionSettings &settings);
    ~RemoteSerialTransport() override;
    int open() override;

protected:
    long writeSome(const char *data, long size) override;
    long readSome(char *data, long size) override;
    void discardInput() override;

private:
    // Takes the telnet commands out of what arrived, answering the server's option requests;
    // the bytes left are the serial line's.
    QByteArray filter(const char *data, long size);
    void answerOption(uchar verb, uchar option);
    bool sendRaw(const QByteArray &bytes);
    QByteArray serialOption(uchar command, const QByteArray &value) const;

    unsigned m_speed; // bits per second; 0 for a rate index out of range
    enum class State { Data, Command, Option, Sub, SubCommand } m_state = State::Data;
    uchar m_verb = 0;
    QSet<int> m_answered; // options answered once already (verb << 8 | option)
};

} // namespace zelmar
