/*
 * Reads the network settings from row 1 of tables 16, 21 and 22 and writes back the address
 * obtained when the link uses DHCP. The interface is Wi-Fi when its flag is set, else RNDIS or
 * Ethernet. beginNetworkStart sets the DHCP state of a wired DHCP link to 0. finishNetworkStart
 * stores the address the start obtained and, on a wired link, marks the DHCP state as obtained.
 */
#include "emulator/engine/NetworkLink.h"

#include "emulator/engine/Profile.h"
#include "emulator/engine/Tables.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QStringList>

namespace emu {

namespace {

constexpr int kAddressTable = 16;
constexpr int kInterfaceTable = 21;
constexpr int kWiFiTable = 22;
constexpr int kRow = 1;

enum AddressField { fStaticFlag = 1, fDhcpState = 2, fAddress = 3 };
enum InterfaceField { fExchangeOn = 3, fPort = 4, fWiFi = 6, fRndis = 9 };
enum WiFiField { fWiFiStaticFlag = 1, fWiFiAddress = 2 };

constexpr int kDefaultRestartMs = 3000;

qint64 intCell(Store &store, const Profile &profile, int table, int field)
{
    return readCell(store, profile, table, kRow, field).toLongLong();
}

} // namespace

NetworkLink readNetworkLink(Store &store, const Profile &profile)
{
    NetworkLink link;
    link.port = int(intCell(store, profile, kInterfaceTable, fPort));
    link.exchangeOn = intCell(store, profile, kInterfaceTable, fExchangeOn) != 0;
    // The Wi-Fi flag takes precedence over RNDIS: a Wi-Fi link takes its static flag and address
    // text from table 22 and does not read table 16.
    if (intCell(store, profile, kInterfaceTable, fWiFi) != 0) {
        link.interface = NetInterface::WiFi;
        // A static flag of 0 means DHCP.
        link.dhcp = intCell(store, profile, kWiFiTable, fWiFiStaticFlag) == 0;
        link.staticAddress = readCell(store, profile, kWiFiTable, kRow, fWiFiAddress).toString().trimmed();
        return link;
    }
    link.interface = intCell(store, profile, kInterfaceTable, fRndis) != 0 ? NetInterface::Rndis : NetInterface::Ethernet;
    link.dhcp = intCell(store, profile, kAddressTable, fStaticFlag) == 0;
    QStringList octets;
    for (int i = 0; i < 4; ++i)
        octets << QString::number(intCell(store, profile, kAddressTable, fAddress + i));
    link.staticAddress = octets.join(QLatin1Char('.'));
    return link;
}

void beginNetworkStart(Store &store, const Profile &profile)
{
    const NetworkLink link = readNetworkLink(store, profile);
    // Only a wired link has a DHCP state field; a Wi-Fi or static link is left as it is.
    if (link.dhcp && link.interface != NetInterface::WiFi)
        writeCell(store, profile, kAddressTable, kRow, fDhcpState, 0);
}

void finishNetworkStart(Store &store, const Profile &profile, const QString &address)
{
    const NetworkLink link = readNetworkLink(store, profile);
    if (!link.dhcp)
        return;
    if (link.interface == NetInterface::WiFi) {
        writeCell(store, profile, kWiFiTable, kRow, fWiFiAddress, address);
        return;
    }
    // Text that is not an IPv4 address converts to 0, which writes 0.0.0.0.
    const quint32 a = QHostAddress(address).toIPv4Address();
    for (int i = 0; i < 4; ++i)
        writeCell(store, profile, kAddressTable, kRow, fAddress + i, qint64((a >> (8 * (3 - i))) & 0xFF));
    writeCell(store, profile, kAddressTable, kRow, fDhcpState, kDhcpAddressObtained);
}

int restartTimeMs(const Profile &profile)
{
    // The profile's network.restartMs, or 3000 ms when it is absent or not a number.
    return profile.raw.value(QStringLiteral("network")).toObject().value(QStringLiteral("restartMs")).toInt(kDefaultRestartMs);
}

} // namespace emu
