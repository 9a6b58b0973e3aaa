#pragma once
// Serial ports of another computer (connection types 1 and 2), shared there by a port server that
// speaks telnet with the serial options of RFC 2217 and grants each port to one user at a time.
// The server's layout: port COMn is the connection named "COMn" on TCP port Base + n, and the
// server's administration listens on TCP port Base. Base is kept in the driver's settings, group
// "PrintServer", value "BasePort".
//
// A ser2net configuration of that layout, for COM1 of the server on base 7000:
//     admin:
//       accepter: tcp,7000
//     connection: &COM1
//       accepter: telnet(rfc2217),tcp,7001
//       connector: serialdev,/dev/ttyS0,115200n81,local
//       options:
//         max-connections: 1

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace zelmar::printserver {

inline constexpr int kDefaultBasePort = 7000;

int basePort();
// False when the settings could not be written or the port is out of 1..65535 (ports up to
// Base + 256 must exist).
bool setBasePort(int port);

bool isRemoteSerial(int connectionType);

// A port of the server held for this user: while it lives the server turns every other user of
// the port away.
class PortClaim {
public:
    virtual ~PortClaim() = default;
    virtual bool isOpen() const = 0;
};

// Asks the server on Host for port ComNumber. 0 with *Claim set, kPortBusy when another user
// holds it, or the code of why the server was not reached.
int claimPort(const QString &host, int comNumber, int timeoutMs, std::unique_ptr<PortClaim> *claim);

// Runs one command of the server's administration; *Reply gets its answer lines. 0, or the code
// of why the server was not reached or did not answer.
int adminCommand(const QString &host, const QByteArray &command, int timeoutMs, QStringList *reply);

// The names of the ports the server shares ("COM1" ...), from its administration.
int listPorts(const QString &host, int timeoutMs, QStringList *names);

} // namespace zelmar::printserver

#include <QMetaType>
Q_DECLARE_METATYPE(std::shared_ptr<zelmar::printserver::PortClaim>)
