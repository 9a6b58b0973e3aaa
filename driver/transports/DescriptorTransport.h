#pragma once
// A link over a file descriptor: a TCP socket or a serial line. Every operation blocks with a
// time-out (poll), so a link works from any thread, with no event loop.

#include "driver/transports/Transport.h"

#include <QDeadlineTimer>

namespace zelmar {

class DescriptorTransport : public Transport {
public:
    // How one exchange waits: the answer is awaited in periods of answerTimeoutMs; a period
    // that brings no byte counts as one empty read, and answerReads empty reads in a row end
    // the wait. When nothing at all came back, the request is sent again, up to sends times
    // in all. Whatever arrives, one send waits at most answerReads periods from when it began,
    // and the exchange at most that many times sends.
    struct Policy {
        int answerTimeoutMs = 1000;
        int answerReads = 1;
        int sends = 1;
        bool zeroReadIsEnd = true; // a read of 0 bytes means the peer closed the link
    };

    ~DescriptorTransport() override;
    void close() override;
    bool isOpen() const override;
    int exchange(const QByteArray &requestFrame, QByteArray *answerFrame) override;

    // Raw bytes on the line, for a transfer that speaks a protocol of its own on it (XMODEM).
    // Writes all of Data within TimeoutMs; 0 or a negative driver code.
    int writeRaw(const QByteArray &data, int timeoutMs);
    // Appends what arrives within WaitMs (nothing is not an error); 0 or a negative driver code.
    int readRaw(QByteArray *data, int waitMs);

protected:
    explicit DescriptorTransport(const Policy &policy);
    void setPolicy(const Policy &policy);
    // Takes over an open descriptor (non-blocking).
    void adopt(int fd) { m_fd = fd; }
    int fd() const { return m_fd; }

    // Drops input that arrived unasked (a late answer to an earlier request).
    virtual void discardInput() = 0;
    // Writes what it can without blocking: the count written, or -1 with errno set.
    virtual long writeSome(const char *data, long size) = 0;
    // Reads what has arrived, as read(2) does: the count read, 0 at the end, or -1 with errno set.
    virtual long readSome(char *data, long size);
    // Called after the descriptor is closed.
    virtual void afterClose() {}

private:
    int writeAll(const QByteArray &data, const QDeadlineTimer &deadline);
    // Reads the answer to Command (-1: any answer) until Deadline.
    int readAnswer(int command, QByteArray *answer, const QDeadlineTimer &deadline);

    int m_fd = -1;
    Policy m_policy;
};

// A TCP link to IPAddress, or to ComputerName when UseIPAddress is false.
class TcpTransport : public DescriptorTransport {
public:
    explicit TcpTransport(const ConnectionSettings &settings);
    int open() override;
    bool isOpen() const override;
    void setTimeouts(const ConnectionSettings &settings) override;

protected:
    void discardInput() override;
    long writeSome(const char *data, long size) override;

private:
    ConnectionSettings m_settings;
};

// A serial line of this computer: port ComNumber (through the port map) at BaudRate.
class SerialTransport : public DescriptorTransport {
public:
    SerialTransport(const ConnectionSettings &settings, PortReservation &reservation);
    ~SerialTransport() override;
    int open() override;
    void setTimeouts(const ConnectionSettings &settings) override;

    // The line speed for a BaudRate index (0..9), or 0 when out of range.
    static unsigned speedForIndex(int index);

protected:
    void discardInput() override;
    long writeSome(const char *data, long size) override;
    void afterClose() override;

private:
    ConnectionSettings m_settings;
    PortReservation &m_reservation;
};

} // namespace zelmar
