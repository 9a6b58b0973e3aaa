#pragma once
// A link to a register: carries whole frames, request out, answer back.

#include <QByteArray>
#include <QString>
#include <memory>

namespace zelmar {

class PortReservation;

// Connection types (ConnectionType); the built-in register is kConnectionBuiltIn.
constexpr int kConnectionSerial = 0;        // a serial port of this computer
constexpr int kConnectionRemoteSerial1 = 1; // serial ports of another computer: not supported
constexpr int kConnectionRemoteSerial2 = 2;
constexpr int kConnectionTcp = 6;

// The connection settings a link is opened with, taken from the driver's properties.
struct ConnectionSettings {
    int connectionType = 0;
    int comNumber = 1;
    int baudRate = 6;
    int timeoutMs = 1000;
    int maxCommandSendCount = 3;
    int maxAnswerReadCount = 3;
    QString computerName;
    QString ipAddress;
    bool useIPAddress = true;
    int tcpPort = 7778;
    int tcpConnectionTimeoutMs = 3000;
    QString stateFile; // the built-in virtual register's state; empty = the default file

    bool operator==(const ConnectionSettings &) const = default;
};

// True when both settings reach the same register the same way (time-outs and retry counts
// aside, which apply to an open link as they change).
bool sameEndpoint(const ConnectionSettings &a, const ConnectionSettings &b);

class Transport {
public:
    virtual ~Transport() = default;
    // Returns 0 or a negative driver result code.
    virtual int open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Sends one request frame and waits for one answer frame.
    // Returns 0 or a negative driver result code; *answer holds what arrived, even when partial.
    virtual int exchange(const QByteArray &requestFrame, QByteArray *answerFrame) = 0;
    // Takes the time-outs and retry counts of the settings for the next exchanges.
    virtual void setTimeouts(const ConnectionSettings &) {}
};

// The link for the settings, or null when the connection type is not supported. A serial link
// claims its port through Reservation while it is open.
std::unique_ptr<Transport> makeTransport(const ConnectionSettings &settings, PortReservation &reservation);
// Why makeTransport gives no link for the settings.
int unsupportedConnectionCode(const ConnectionSettings &settings);

} // namespace zelmar
