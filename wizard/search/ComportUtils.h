#pragma once
// The serial ports of the computer, as the device search sees them: each with the friendly
// name the system gives it ("... (COMn)"), its hardware identifier (USB ports carry
// "VID_xxxx" and "PID_xxxx") and the port number read from the friendly name.

#include <QList>
#include <QString>
#include <functional>

namespace wizard {

struct TSerialPortRec {
    QString Name;          // "COM" + the number
    QString FriendlyName;  // as the system reports it
    QString HWStr;         // the hardware identifier
    int ComNumber = -1;    // -1 when the friendly name holds none
};

// A port as the system reports it, before the friendly name is read.
struct TSystemPortInfo {
    QString FriendlyName;
    QString HWStr;
};
using TSystemPortSource = std::function<QList<TSystemPortInfo>()>;

// The driver's port map: every mapped port whose device exists, the serial devices the system
// reports included, with their friendly names and hardware identifiers.
QList<TSystemPortInfo> SystemSerialPorts();

class TSerialPorts {
public:
    explicit TSerialPorts(TSystemPortSource Source = SystemSerialPorts);

    // Refills the list from the source. Ports whose friendly name or hardware identifier is
    // empty are skipped, so are ports without a number; each port taken is logged (debug).
    void Update();

    int Count() const { return int(FList.size()); }
    const TSerialPortRec &Items(int Index) const { return FList.at(Index); }
    const QList<TSerialPortRec> &List() const { return FList; }
    // Index of the first port with that number, else -1.
    int IndexOfComNumber(int ComNumber) const;

private:
    TSystemPortSource FSource;
    QList<TSerialPortRec> FList;
};

// The number between "(COM" and the next ")"; -1 when the name contains "(LPT", lacks "(COM"
// or the ")", or holds no decimal number there that fits an int.
int ComNumberFromFriendlyName(const QString &FriendlyName);

// The USB identifiers in a hardware identifier: the four hexadecimal digits after "vid_" and
// after "pid_" (any case); 0 when the marker is missing or fewer than four hex digits follow.
struct TUsbIds {
    int Vid = 0;
    int Pid = 0;
};
TUsbIds UsbIdsFromHWStr(const QString &HWStr);

// Ports that are never searched: vendor 0E8D or product 2012.
bool IsExcludedFromSearch(const TSerialPortRec &Port);

} // namespace wizard
