// Local methods of the print server: serial ports on another computer, reached through the port
// server there (PrintServer.h).
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "driver/local/LocalMethods.h"
#include "driver/transports/PrintServer.h"

namespace zelmar {

namespace {

// What the object keeps: the server it is connected to, the port it holds there.
const QString kServerKey = QStringLiteral("printServer.host");
const QString kClaimKey = QStringLiteral("printServer.claim");

// The server the methods work with: the one connected to, else the one the settings name.
QString serverOf(TZelmar &d)
{
    const QString connected = d.localData().value(kServerKey).toString();
    return connected.isEmpty() ? d.ComputerName().trimmed() : connected;
}

int timeoutOf(TZelmar &d) { return std::max(1, d.TCPConnectionTimeout()); }

int serverConnect(TZelmar &d)
{
    const QString host = d.ComputerName().trimmed();
    QStringList reply;
    const int rc = printserver::adminCommand(host, "version", timeoutOf(d), &reply);
    if (rc != kOk)
        return rc;
    d.localData().insert(kServerKey, host);
    return kOk;
}

int serverDisconnect(TZelmar &d)
{
    d.localData().remove(kClaimKey);
    d.localData().remove(kServerKey);
    return kOk;
}

// Ends whatever session holds the port: "Port not connected" means nobody did.
int disconnectPort(TZelmar &d, const QString &name)
{
    QStringList reply;
    const int rc = printserver::adminCommand(serverOf(d), "disconnect " + name.toLatin1(), timeoutOf(d), &reply);
    if (rc != kOk)
        return rc;
    for (const QString &line : reply)
        if (line.startsWith(QLatin1String("error:")) && !line.contains(QLatin1String("not connected")))
            return kPortUnavailable;
    return kOk;
}

int adminUnlockPort(TZelmar &d)
{
    if (d.ComNumber() < 1 || d.ComNumber() > 256)
        return kBadParameter;
    return disconnectPort(d, QStringLiteral("COM%1").arg(d.ComNumber()));
}

int adminUnlockPorts(TZelmar &d)
{
    QStringList ports;
    if (const int rc = printserver::listPorts(serverOf(d), timeoutOf(d), &ports); rc != kOk)
        return rc;
    for (const QString &port : ports)
        if (const int rc = disconnectPort(d, port); rc != kOk)
            return rc;
    return kOk;
}

constexpr LocalMethodEntry kEntries[] = {
    {MethodId::ServerConnect, &serverConnect},
    {MethodId::ServerDisconnect, &serverDisconnect},
    {MethodId::AdminUnlockPort, &adminUnlockPort},
    {MethodId::AdminUnlockPorts, &adminUnlockPorts},
};

} // namespace

// Connection types 1 and 2 reach the register through the server; any object connected to a
// server takes its ports there.
bool usesPrintServer(TZelmar &d)
{
    return printserver::isRemoteSerial(d.ConnectionType()) || d.localData().contains(kServerKey);
}

int lockRemotePort(TZelmar &d)
{
    const auto held = d.localData().value(kClaimKey).value<std::shared_ptr<printserver::PortClaim>>();
    if (held && held->isOpen())
        return kOk;
    std::unique_ptr<printserver::PortClaim> claim;
    const int rc = printserver::claimPort(serverOf(d), d.ComNumber(), timeoutOf(d), &claim);
    if (rc != kOk)
        return rc;
    d.localData().insert(kClaimKey, QVariant::fromValue(std::shared_ptr<printserver::PortClaim>(std::move(claim))));
    return kOk;
}

void unlockRemotePort(TZelmar &d) { d.localData().remove(kClaimKey); }

LocalMethodTable printServerLocalMethods() { return {kEntries, int(std::size(kEntries))}; }

} // namespace zelmar
