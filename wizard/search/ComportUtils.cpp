/*
 * Turns the system's port list into numbered serial ports for the device search. SystemSerialPorts
 * builds raw entries from the port map. TSerialPorts::Update pulls them through its source, reads
 * each COM number out of the friendly name and keeps only the numbered ports, logging each with
 * its USB identifiers. UsbIdsFromHWStr reads the vendor and product words from the hardware
 * string, and IsExcludedFromSearch compares them with the two constants below.
 */
#include "wizard/search/ComportUtils.h"

#include "common/LogFile.h"
#include "common/PortMap.h"

#include <cctype>
#include <limits>

namespace wizard {

namespace {

// Either match alone excludes a port: IsExcludedFromSearch tests the vendor or the product, not
// both together.
constexpr int kExcludedVendor = 0x0E8D;
constexpr int kExcludedProduct = 0x2012;

// Four hexadecimal digits at From; 0 when there are fewer or any is not hexadecimal.
int HexWordAt(const QString &Text, qsizetype From)
{
    // Fewer than four characters left, as with From 4 in "vid_04", gives 0 rather than a shorter
    // number.
    if (From < 0 || From + 4 > Text.size())
        return 0;
    bool ok = false;
    const int value = Text.mid(From, 4).toInt(&ok, 16);
    if (!ok)
        return 0;
    // Each of the four characters must itself be a hex digit, so a form that toInt accepts, such
    // as one with a leading sign, is still refused.
    for (qsizetype i = From; i < From + 4; ++i)
        if (!isxdigit(static_cast<unsigned char>(Text.at(i).toLatin1())))
            return 0;
    return value;
}

QString Hex4(int Value)
{
    // Zero-padded to four digits and uppercased, so 0x4d gives "004D" and a missing identifier
    // gives "0000".
    return QStringLiteral("%1").arg(Value, 4, 16, QLatin1Char('0')).toUpper();
}

int IdAfter(const QString &Lower, QLatin1String Marker)
{
    const qsizetype at = Lower.indexOf(Marker);
    // Only the first occurrence of the marker counts; the callers lowercase the text, so "VID_"
    // and "vid_" both match.
    return at < 0 ? 0 : HexWordAt(Lower, at + Marker.size());
}

} // namespace

QList<TSystemPortInfo> SystemSerialPorts()
{
    QList<TSystemPortInfo> ports;
    for (const portmap::PortEntry &entry : portmap::AvailablePorts()) {
        TSystemPortInfo info;
        info.FriendlyName = entry.FriendlyName;
        // Ports that are not USB devices are identified by their device path.
        info.HWStr = entry.HardwareId.isEmpty() ? entry.Path : entry.HardwareId;
        ports.append(info);
    }
    return ports;
}

int ComNumberFromFriendlyName(const QString &FriendlyName)
{
    // A name holding "(LPT" is rejected even if it also holds "(COM".
    if (FriendlyName.contains(QLatin1String("(LPT")))
        return -1;
    const QLatin1String marker("(COM");
    const qsizetype start = FriendlyName.indexOf(marker);
    if (start < 0)
        return -1;
    const qsizetype from = start + marker.size();
    const qsizetype end = FriendlyName.indexOf(QLatin1Char(')'), from);
    if (end < 0)
        return -1;
    const QStringView digits = QStringView(FriendlyName).mid(from, end - from);
    // Ten digits at most are accepted and summed in 64 bits, so "(COM4294967296)" gives -1 instead
    // of wrapping into a wrong int.
    if (digits.isEmpty() || digits.size() > 10)
        return -1;
    qint64 number = 0;
    for (QChar ch : digits) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return -1;
        number = number * 10 + (ch.unicode() - '0');
    }
    return number > std::numeric_limits<int>::max() ? -1 : int(number);
}

TUsbIds UsbIdsFromHWStr(const QString &HWStr)
{
    const QString lower = HWStr.toLower();
    return {IdAfter(lower, QLatin1String("vid_")), IdAfter(lower, QLatin1String("pid_"))};
}

bool IsExcludedFromSearch(const TSerialPortRec &Port)
{
    const TUsbIds ids = UsbIdsFromHWStr(Port.HWStr);
    return ids.Vid == kExcludedVendor || ids.Pid == kExcludedProduct;
}

TSerialPorts::TSerialPorts(TSystemPortSource Source) : FSource(std::move(Source)) {}

void TSerialPorts::Update()
{
    TLogFile &log = GlobalLogger();
    log.Debug(QStringLiteral("EnumPorts"));
    // The list is cleared before the source is checked, so a null source leaves it empty.
    FList.clear();
    if (!FSource)
        return;
    for (const TSystemPortInfo &info : FSource()) {
        if (info.FriendlyName.isEmpty() || info.HWStr.isEmpty())
            continue;
        TSerialPortRec port;
        port.ComNumber = ComNumberFromFriendlyName(info.FriendlyName);
        // For an unnumbered port this yields "COM-1", but such ports are dropped just below before
        // anything is logged.
        port.Name = QStringLiteral("COM") + QString::number(port.ComNumber);
        port.FriendlyName = info.FriendlyName;
        port.HWStr = info.HWStr;
        if (port.ComNumber < 0)
            continue;
        FList.append(port);
        const TUsbIds ids = UsbIdsFromHWStr(port.HWStr);
        log.Debug(QStringLiteral("  ") + port.Name);
        log.Debug(QStringLiteral("  ") + port.FriendlyName);
        log.Debug(QStringLiteral("  ") + port.HWStr);
        log.Debug(QStringLiteral("  vid=") + Hex4(ids.Vid) + QStringLiteral(" pid=") + Hex4(ids.Pid));
        log.Debug(QStringLiteral("----------------"));
    }
}

int TSerialPorts::IndexOfComNumber(int ComNumber) const
{
    for (int i = 0; i < FList.size(); ++i)
        if (FList[i].ComNumber == ComNumber)
            return i;
    return -1;
}

} // namespace wizard
