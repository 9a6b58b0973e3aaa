#include "wizard/search/TCPDeviceSearch.h"

#include "common/CodePage.h"
#include "common/LogFile.h"

#include <QMetaObject>
#include <QSet>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace wizard {

// --- parsing -----------------------------------------------------------------------------------

namespace {

// The text after Marker and its one separator character, up to the next ";" (or the end).
// Empty when the marker is missing or nothing follows it.
QString FieldAfter(const QString &Text, QLatin1String Marker)
{
    const qsizetype at = Text.indexOf(Marker);
    if (at < 0)
        return QString();
    const qsizetype from = at + Marker.size() + 1;
    if (from >= Text.size())
        return QString();
    qsizetype end = Text.indexOf(QLatin1Char(';'), from);
    if (end < 0)
        end = Text.size();
    return Text.mid(from, end - from);
}

// Control characters removed, at most kMaxAnnouncementField characters kept.
QString CleanField(const QString &Text)
{
    QString clean;
    clean.reserve(qMin(Text.size(), qsizetype(kMaxAnnouncementField)));
    for (QChar ch : Text) {
        if (clean.size() >= kMaxAnnouncementField)
            break;
        if (ch.unicode() < 32 || ch.unicode() == 127)
            continue;
        clean.append(ch);
    }
    return clean;
}

// A decimal port number 1..65535 and nothing else; 0 otherwise.
int PortFromText(QStringView Text)
{
    if (Text.isEmpty() || Text.size() > 5)
        return 0;
    int port = 0;
    for (QChar ch : Text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return 0;
        port = port * 10 + (ch.unicode() - '0');
    }
    return port <= 65535 ? port : 0;
}

} // namespace

std::optional<TAnnouncement> ParseAnnouncement(const QByteArray &Datagram)
{
    if (Datagram.size() > kMaxAnnouncementSize)
        return std::nullopt;
    // One character per byte, in the registers' code page (1251).
    QString s = Cp1251ToString(Datagram);
    if (!s.contains(QLatin1String("SN")) || !s.contains(QLatin1String("IP")) || !s.contains(QLatin1String("port")))
        return std::nullopt;

    TAnnouncement a;
    a.Serial = CleanField(FieldAfter(s, QLatin1String("SN")));
    s.remove(0, s.indexOf(QLatin1Char(';')) + 1);

    a.IP = CleanField(FieldAfter(s, QLatin1String("IP")));
    // Through the first ";" and the one character after it.
    s.remove(0, qMin(s.size(), s.indexOf(QLatin1Char(';')) + 2));

    const qsizetype at = s.indexOf(QLatin1String("port"));
    if (at < 0)
        return std::nullopt;
    const qsizetype from = at + 5;
    a.Port = from < s.size() ? PortFromText(QStringView(s).mid(from).trimmed()) : 0;
    if (a.Port == 0)
        return std::nullopt;
    return a;
}

// --- items -------------------------------------------------------------------------------------

TTCPSearchItem *TTCPSearchItems::Add()
{
    FList.push_back(std::make_unique<TTCPSearchItem>(this));
    return FList.back().get();
}

TTCPSearchItem *TTCPSearchItems::FindBySerial(const QString &Serial) const
{
    for (const auto &item : FList)
        if (item->FSerial == Serial)
            return item.get();
    return nullptr;
}

// --- the receive thread ------------------------------------------------------------------------

struct TTCPDeviceSearch::TInbox {
    std::mutex Lock;
    quint64 Generation = 0;                 // the run whose announcements are taken
    std::deque<TAnnouncement> Queue;        // guarded by Lock
    bool DrainPosted = false;               // guarded by Lock
};

// Receives datagrams on a UDP socket until it is freed. Each new serial of the run (at most
// kMaxListedDevices of them) goes to the inbox, and a drain is posted to the search object
// unless one is pending. It never waits for the search object's thread.
class TUdpAnnouncementReceiver {
public:
    TUdpAnnouncementReceiver(QObject *Target, std::shared_ptr<TTCPDeviceSearch::TInbox> Inbox, quint64 Generation)
        : FTarget(Target), FInbox(std::move(Inbox)), FGeneration(Generation)
    {
    }

    ~TUdpAnnouncementReceiver()
    {
        if (FWake >= 0) {
            const quint64 one = 1;
            [[maybe_unused]] const ssize_t n = ::write(FWake, &one, sizeof one);
        }
        if (FThread.joinable())
            FThread.join();
        if (FSocket >= 0)
            ::close(FSocket);
        if (FWake >= 0)
            ::close(FWake);
    }

    // Opens the socket on all local addresses and starts the thread.
    bool Open(quint16 Port, int *Error)
    {
        FSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        FWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (FSocket < 0 || FWake < 0)
            return Fail(Error);
        // No address reuse: with it a second listener on the machine would take a share of
        // the announcements sent to one address and each would list only some registers. The
        // second one is told the port is taken instead.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(Port);
        if (::bind(FSocket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            return Fail(Error);
        socklen_t length = sizeof address;
        if (::getsockname(FSocket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            FPort = ntohs(address.sin_port);
        FThread = std::thread([this] { Run(); });
        return true;
    }

    quint16 Port() const { return FPort; }

private:
    bool Fail(int *Error)
    {
        *Error = errno;
        return false;
    }

    void Run()
    {
        pollfd fds[2] = {{FSocket, POLLIN, 0}, {FWake, POLLIN, 0}};
        for (;;) {
            fds[0].revents = fds[1].revents = 0;
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents)
                return;
            if (fds[0].revents & POLLIN)
                ReadPending();
        }
    }

    void ReadPending()
    {
        char buffer[kMaxAnnouncementSize + 1];
        for (;;) {
            // MSG_TRUNC gives the datagram's real length, so an oversized one is recognised.
            const ssize_t n = ::recv(FSocket, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC);
            if (n < 0)
                return;
            if (n > kMaxAnnouncementSize)
                continue;
            const std::optional<TAnnouncement> a = ParseAnnouncement(QByteArray(buffer, int(n)));
            if (!a || FSeen.contains(a->Serial) || FSeen.size() >= kMaxListedDevices)
                continue;
            FSeen.insert(a->Serial);
            Post(*a);
        }
    }

    void Post(const TAnnouncement &A)
    {
        std::lock_guard<std::mutex> guard(FInbox->Lock);
        if (FInbox->Generation != FGeneration)
            return;
        FInbox->Queue.push_back(A);
        if (FInbox->DrainPosted)
            return;
        FInbox->DrainPosted = true;
        QMetaObject::invokeMethod(FTarget, "DrainAnnouncements", Qt::QueuedConnection);
    }

    QObject *FTarget;
    std::shared_ptr<TTCPDeviceSearch::TInbox> FInbox;
    const quint64 FGeneration;
    int FSocket = -1;
    int FWake = -1;
    quint16 FPort = 0;
    std::thread FThread;
    QSet<QString> FSeen; // the receive thread only
};

// --- the search --------------------------------------------------------------------------------

TTCPDeviceSearch::TTCPDeviceSearch(quint16 Port, QObject *Parent)
    : QObject(Parent), FPort(Port), FInbox(std::make_shared<TInbox>())
{
}

TTCPDeviceSearch::~TTCPDeviceSearch()
{
    Stop();
}

bool TTCPDeviceSearch::Start()
{
    Stop();
    {
        std::lock_guard<std::mutex> guard(FInbox->Lock);
        FInbox->Generation = ++FGeneration;
    }
    auto receiver = std::make_unique<TUdpAnnouncementReceiver>(this, FInbox, FGeneration);
    FStartError = 0;
    if (!receiver->Open(FPort, &FStartError)) {
        GlobalLogger().Error(QStringLiteral("UDP port %1: %2").arg(FPort).arg(QString::fromLocal8Bit(std::strerror(FStartError))));
        return false;
    }
    FReceiver = std::move(receiver);
    return true;
}

void TTCPDeviceSearch::Stop()
{
    FReceiver.reset(); // wakes the thread, joins it, closes the socket
    {
        // Whatever the old run handed over is dropped, and so is a drain still on its way.
        std::lock_guard<std::mutex> guard(FInbox->Lock);
        FInbox->Generation = ++FGeneration;
        FInbox->Queue.clear();
    }
    FItems.Clear();
}

quint16 TTCPDeviceSearch::ListenPort() const
{
    return FReceiver ? FReceiver->Port() : 0;
}

void TTCPDeviceSearch::DrainAnnouncements()
{
    std::deque<TAnnouncement> queue;
    {
        std::lock_guard<std::mutex> guard(FInbox->Lock);
        FInbox->DrainPosted = false;
        if (FInbox->Generation != FGeneration)
            return;
        queue.swap(FInbox->Queue);
    }
    for (const TAnnouncement &a : queue) {
        // The callback may stop the search; nothing more is reported then.
        if (!FReceiver)
            return;
        if (FItems.FindBySerial(a.Serial) || FItems.Count() >= kMaxListedDevices)
            continue;
        TTCPSearchItem *item = FItems.Add();
        item->FSerial = a.Serial;
        item->FIP = a.IP;
        item->FPort = a.Port;
        if (FOnFound)
            FOnFound(*item);
    }
}

} // namespace wizard
