#pragma once
// The serial port map: the driver's port numbers (ComNumber, "COMn") and the device paths they
// stand for. It lives in the driver's per-user settings file, group "Ports", so that every
// program of the user (and the register emulator, which adds its pseudo-terminals) agrees on it.
//
// Numbers are stable: once a path has a number it keeps it. System ports get theirs when they
// are first seen: /dev/ttySk prefers number k + 1, /dev/ttyUSBk, /dev/ttyACMk and any other
// path take the lowest free number.

#include <QList>
#include <QString>

namespace portmap {

constexpr int kFirstPort = 1;
constexpr int kLastPort = 256;

// The driver's settings file: <XDG config home>/Brannock/Zelmar.conf.
QString DriverSettingsFileName();

struct PortEntry {
    int Number = 0;        // the port number (COMn)
    QString Path;          // the device path
    QString FriendlyName;  // the port's description, ending in " (COMn)"
    QString HardwareId;    // "USB\VID_xxxx&PID_xxxx" for USB ports, else empty
};

// The device path of a port number; empty when the number is not mapped or out of range.
QString PathForPort(int Number);
// The number of a device path (compared as written and after resolving links); 0 when the path
// is not mapped.
int PortForPath(const QString &Path);
// Maps a path that is not mapped yet; Description, when given, names it in the port list.
// Returns its number, or 0 when all numbers are taken or the path is empty.
// With HeldNode, the path stands for that device node, which this process holds open (a
// pseudo-terminal it serves); the port is then listed only while the path still leads to the
// node and this process still has it open, and is dropped from the map after that. A path
// mapped before by another holder becomes this process's.
int AddPort(const QString &Path, const QString &Description = {}, const QString &HeldNode = {});
// Removes a path from the map; false when it was not there.
bool RemovePort(const QString &Path);

// Gives the serial ports the system reports (/dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*) their
// numbers, then lists every mapped port whose device exists, by number. Held ports whose holder
// is gone or whose path leads elsewhere now are left out and dropped from the map.
QList<PortEntry> AvailablePorts();

} // namespace portmap
