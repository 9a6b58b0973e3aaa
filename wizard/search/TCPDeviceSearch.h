#pragma once
// Registers on the local network announce themselves by UDP datagrams to port 16327:
//   SN=<serial>;IP=<a.b.c.d>; port=<tcp port>
// (each marker followed by one separator character of any kind). TTCPDeviceSearch listens for
// them on a thread of its own and reports each new serial number once per run, on the thread
// that owns it.
//
// Stop closes the socket and joins the receive thread; announcements received before it are
// dropped, never reported after it. Nothing the network sends can grow the list without bound:
// oversized datagrams are dropped, texts are cut, at most 256 registers are listed per run.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace wizard {

constexpr quint16 kAnnouncementPort = 16327;
constexpr int kMaxAnnouncementSize = 1024;   // bytes; longer datagrams are dropped
constexpr int kMaxAnnouncementField = 64;    // characters kept of the serial and the address
constexpr int kMaxListedDevices = 256;       // per listener run

struct TAnnouncement {
    QString Serial;
    QString IP;
    int Port = 0;
    bool operator==(const TAnnouncement &) const = default;
};

// The announcement in a datagram, or nothing when a marker is missing, the datagram is too
// long, or the port is not a decimal number 1..65535.
std::optional<TAnnouncement> ParseAnnouncement(const QByteArray &Datagram);

class TTCPSearchItems;

class TTCPSearchItem {
public:
    explicit TTCPSearchItem(TTCPSearchItems *Owner) : FOwner(Owner) {}
    TTCPSearchItems *Owner() const { return FOwner; }

    QString FSerial;
    int FPort = 0;
    QString FIP;

private:
    TTCPSearchItems *FOwner;
};

class TTCPSearchItems {
public:
    // A new empty item.
    TTCPSearchItem *Add();
    // The first item with exactly this serial, else null.
    TTCPSearchItem *FindBySerial(const QString &Serial) const;
    void Clear() { FList.clear(); }
    int Count() const { return int(FList.size()); }
    TTCPSearchItem *Items(int Index) const { return FList.at(size_t(Index)).get(); }

private:
    std::vector<std::unique_ptr<TTCPSearchItem>> FList;
};

class TUdpAnnouncementReceiver;

class TTCPDeviceSearch : public QObject {
    Q_OBJECT
public:
    using TFoundProc = std::function<void(const TTCPSearchItem &Item)>;

    // Port 0 listens on a port the system chooses (see ListenPort).
    explicit TTCPDeviceSearch(quint16 Port = kAnnouncementPort, QObject *Parent = nullptr);
    ~TTCPDeviceSearch() override;

    // Starts listening (a running listener is stopped first, so registers heard before are
    // reported again). False when the port cannot be opened (taken by another listener, say);
    // StartError then gives the system's error number (EADDRINUSE: taken).
    bool Start();
    int StartError() const { return FStartError; }
    // Stops listening and forgets the registers heard.
    void Stop();
    bool Active() const { return FReceiver != nullptr; }
    // The port listened on while active.
    quint16 ListenPort() const;
    // The port asked for at creation (0: any).
    quint16 ListenPortAsked() const { return FPort; }

    void SetOnFound(TFoundProc OnFound) { FOnFound = std::move(OnFound); }
    const TTCPSearchItems &Items() const { return FItems; }

    struct TInbox; // announcements handed over by the receive thread

private slots:
    void DrainAnnouncements();

private:
    quint16 FPort;
    int FStartError = 0;
    TTCPSearchItems FItems;
    TFoundProc FOnFound;
    quint64 FGeneration = 0;
    std::shared_ptr<TInbox> FInbox;
    std::unique_ptr<TUdpAnnouncementReceiver> FReceiver;
};

} // namespace wizard
