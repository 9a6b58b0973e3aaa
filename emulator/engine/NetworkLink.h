#pragma once
// The register's own network link as its settings tables describe it (table 16 for the wired
// links, table 21 for the interface and the port, table 22 for WiFi), and the two steps of its
// start after a restart: the address is being obtained, then it is there.

#include <QString>

namespace emu {
class Store;
struct Profile;

enum class NetInterface { Ethernet, WiFi, Rndis };

struct NetworkLink {
    NetInterface interface = NetInterface::Ethernet;
    bool dhcp = true;          // the address is obtained by DHCP
    QString staticAddress;     // the configured address, dotted (may be malformed for WiFi)
    int port = 0;              // the register's TCP port
    bool exchangeOn = false;   // table 21 field 3: the register works over the network
};

// What the tables say now.
NetworkLink readNetworkLink(Store &store, const Profile &profile);

// DHCP state (table 16 field 2) once an address has been obtained.
inline constexpr int kDhcpAddressObtained = 10;

// The restart begins: a link that obtains its address by DHCP has none yet.
void beginNetworkStart(Store &store, const Profile &profile);
// The link is up on Address: a DHCP link reports the obtained address (table 16 fields 3 to 6,
// or the WiFi address of table 22) and the DHCP state "obtained".
void finishNetworkStart(Store &store, const Profile &profile, const QString &address);

// The time a restart of this model takes, in milliseconds.
int restartTimeMs(const Profile &profile);

} // namespace emu
