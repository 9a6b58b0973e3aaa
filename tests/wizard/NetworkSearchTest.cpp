// The network search: registers announcing themselves on UDP, heard by the listener and listed
// on the TCP page.
#include "WizardFixture.h"

#include "tests/support/EmulatorProcess.h"
#include "wizard/frame/PageClasses.h"
#include "wizard/frame/fmuMain.h"
#include "wizard/search/TCPDeviceSearch.h"
#include "wizard/search/fmuSearchDevice.h"
#include "wizard/search/fmuSelectPortType.h"
#include "wizard/search/fmuTCPParams.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <arpa/inet.h>
#include <cerrno>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>

using namespace wizard;

namespace {

// Sends datagrams to a loopback port (a plain socket: no proxy look-ups behind it).
class TAnnouncer {
public:
    // A UDP socket, made close-on-exec so it does not leak into the emulator processes these tests
    // start.
    TAnnouncer() : FSocket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~TAnnouncer() { ::close(FSocket); }
    // sendto's result is not checked. A datagram lost on the way shows up only as a callback that
    // never comes.
    void Send(quint16 Port, const QByteArray &Datagram) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(Port);
        ::sendto(FSocket, Datagram.constData(), size_t(Datagram.size()), 0, reinterpret_cast<const sockaddr *>(&to),
                 sizeof to);
    }

private:
    int FSocket;
};

void Announce(quint16 Port, const QByteArray &Datagram)
{
    // Opens a socket for this one datagram and closes it on return.
    TAnnouncer().Send(Port, Datagram);
}

// A port of the kind nobody uses right now.
quint16 FreePort(int Type)
{
    // Binds to port 0 on loopback so the system assigns a port, reads the number with getsockname,
    // then closes the socket. Type is SOCK_STREAM or SOCK_DGRAM.
    const int s = ::socket(AF_INET, Type | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}
quint16 FreeTcpPort()
{
    return FreePort(SOCK_STREAM);
}

QByteArray AnnouncementOf(const QString &Serial, int TcpPort = 7778)
{
    return QStringLiteral("SN=%1;IP=127.0.0.1; port=%2").arg(Serial).arg(TcpPort).toLatin1();
}

// Each test gets a fresh listener on port 0, so the system picks its port. Each report appends the
// serial to Found. A report that comes after a test has set Stopped fails the test.
class UdpListener : public ::testing::Test {
protected:
    void SetUp() override
    {
        Search = std::make_unique<TTCPDeviceSearch>(0);
        Search->SetOnFound([this](const TTCPSearchItem &Item) {
            Found.push_back(Item.FSerial);
            EXPECT_FALSE(Stopped) << "callback after Stop";
        });
    }
    std::unique_ptr<TTCPDeviceSearch> Search;
    std::vector<QString> Found;
    bool Stopped = false;
};

TEST_F(UdpListener, EachRegisterIsReportedOncePerRun)
{
    TWatchdog watchdog("listener");
    ASSERT_TRUE(Search->Start());
    const quint16 port = Search->ListenPort();
    ASSERT_NE(port, 0);
    for (int i = 0; i < 5; ++i)
        Announce(port, AnnouncementOf(QStringLiteral("0000000000014027")));
    // This serial announces port 7000, and the entry is checked for that port below.
    Announce(port, AnnouncementOf(QStringLiteral("0000000000099999"), 7000));
    ASSERT_TRUE(WaitUntil([&] { return Found.size() == 2; }));
    for (int i = 0; i < 3; ++i)
        Announce(port, AnnouncementOf(QStringLiteral("0000000000014027")));
    // A repeat that names the default port 7778. The entry is still expected to read 7000
    // afterwards, so a repeat must not overwrite a listed entry.
    Announce(port, AnnouncementOf(QStringLiteral("0000000000099999")));
    // One more register after the repeats: once it is in, the repeats have been handled.
    Announce(port, AnnouncementOf(QStringLiteral("3")));
    ASSERT_TRUE(WaitUntil([&] { return Found.size() >= 3; }));
    // The wait above only needs three reports. The exact check then makes a fourth report fail
    // here instead of going unnoticed.
    ASSERT_EQ(Found.size(), 3u);
    EXPECT_EQ(Search->Items().Count(), 3);
    const TTCPSearchItem *item = Search->Items().FindBySerial(QStringLiteral("0000000000099999"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->FIP, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(item->FPort, 7000);

    // Stop forgets them; a new run reports them again.
    Search->Stop();
    EXPECT_FALSE(Search->Active());
    EXPECT_EQ(Search->Items().Count(), 0);
    ASSERT_TRUE(Search->Start());
    Announce(Search->ListenPort(), AnnouncementOf(QStringLiteral("0000000000014027")));
    // Found keeps the three serials from the first run. Reaching four means the new run reported a
    // serial it had already reported before Stop.
    ASSERT_TRUE(WaitUntil([&] { return Found.size() == 4; }));
    EXPECT_EQ(Found.back(), QStringLiteral("0000000000014027"));
}

TEST_F(UdpListener, ASecondListenerOnThePortSaysItIsTakenAndTheFirstHearsEverything)
{
    TWatchdog watchdog("two listeners");
    ASSERT_TRUE(Search->Start());
    const quint16 port = Search->ListenPort();
    // Uses the very port the first listener got, so the second one's bind must fail.
    TTCPDeviceSearch second(port);
    std::vector<QString> heardBySecond;
    second.SetOnFound([&](const TTCPSearchItem &Item) { heardBySecond.push_back(Item.FSerial); });
    EXPECT_FALSE(second.Start());
    EXPECT_FALSE(second.Active());
    // StartError holds the errno from the failed bind. ListenErrorText turns it into the message
    // shown to the user, which names the port.
    EXPECT_EQ(second.StartError(), EADDRINUSE);
    EXPECT_EQ(ListenErrorText(port, second.StartError()),
              QStringLiteral("Порт UDP %1 занят другой программой: устройства в сети не будут найдены").arg(port));
    // Twenty different serials. The first listener must report all twenty.
    for (int i = 1; i <= 20; ++i)
        Announce(port, AnnouncementOf(QString::number(i)));
    ASSERT_TRUE(WaitUntil([&] { return Found.size() == 20; }));
    // One more event pass lets any delivery queued for the second listener arrive before it is
    // checked that none did.
    QCoreApplication::processEvents();
    EXPECT_TRUE(heardBySecond.empty());
    // Once the first one has stopped, the port is free for the other.
    Search->Stop();
    // Stop must release the port, so the second listener's bind now succeeds and clears its error.
    EXPECT_TRUE(second.Start()) << second.StartError();
    EXPECT_EQ(second.StartError(), 0);
}

TEST_F(UdpListener, BadAndOversizedDatagramsAreDropped)
{
    TWatchdog watchdog("listener");
    ASSERT_TRUE(Search->Start());
    const quint16 port = Search->ListenPort();
    // Valid fields followed by 3000 spaces, to be dropped for its size. The next two datagrams
    // lack a port value or every field, and are dropped for their form.
    QByteArray big = AnnouncementOf(QStringLiteral("big"));
    big += QByteArray(3000, ' ');
    Announce(port, big);
    Announce(port, "SN=1;IP=2;port");
    Announce(port, "hello");
    // Sent last, so once it has been reported the datagrams before it have been handled, and it
    // must be the only report.
    Announce(port, AnnouncementOf(QStringLiteral("good")));
    ASSERT_TRUE(WaitUntil([&] { return !Found.empty(); }));
    EXPECT_EQ(Found, std::vector<QString>{QStringLiteral("good")});
}

TEST_F(UdpListener, AtMost256RegistersAreListed)
{
    TWatchdog watchdog("listener flood", std::chrono::seconds(120));
    ASSERT_TRUE(Search->Start());
    const quint16 port = Search->ListenPort();
    // One socket for the whole flood, instead of a new one per datagram.
    TAnnouncer socket;
    for (int i = 0; i < 10000; ++i) {
        socket.Send(port, AnnouncementOf(QString::number(i)));
        // Every 50 datagrams (i = 49, 99, ...) the loop sleeps 1 ms and runs the event loop.
        if (i % 50 == 49) {
            QThread::msleep(1); // leave the receiver room: a full socket buffer drops datagrams
            QCoreApplication::processEvents();
        }
    }
    ASSERT_TRUE(WaitUntil([&] { return Found.size() >= size_t(kMaxListedDevices); }));
    // Twenty new serials after the cap is reached. After 100 ms and an event pass, both the
    // reports and the listed items must still be exactly at the cap.
    for (int i = 0; i < 20; ++i)
        Announce(port, AnnouncementOf(QStringLiteral("late%1").arg(i)));
    QThread::msleep(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(Found.size(), size_t(kMaxListedDevices));
    EXPECT_EQ(Search->Items().Count(), kMaxListedDevices);
}

TEST_F(UdpListener, StopAndDestroyWhileDatagramsAreInFlight)
{
    TWatchdog watchdog("stop under a flood");
    // Twenty rounds of Start, then Stop under a steady stream from another thread. In odd rounds
    // the listener is also destroyed and replaced.
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(Search->Start());
        const quint16 port = Search->ListenPort();
        std::atomic<bool> sending{true};
        std::thread sender([&] {
            TAnnouncer socket;
            // Cycles through 300 serials per round, so repeats keep arriving along with new ones
            // until sending is cleared.
            for (int i = 0; sending.load(); ++i)
                socket.Send(port, AnnouncementOf(QStringLiteral("%1-%2").arg(round).arg(i % 300)));
        });
        // The result is ignored: the round goes on after 2000 ms even if nothing was heard.
        WaitUntil([&] { return !Found.empty(); }, 2000);
        QThread::msleep(5); // more datagrams queue up for this thread meanwhile
        Search->Stop();
        // Set right after Stop, so any report delivered during the two event passes below fails
        // the test.
        Stopped = true;
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(Search->Items().Count(), 0);
        if (round % 2) {
            Search.reset(); // destroyed with deliveries still queued
            QCoreApplication::processEvents();
            // The replacement listener starts on port 0 again, and its callback only checks
            // Stopped without recording.
            Search = std::make_unique<TTCPDeviceSearch>(0);
            Search->SetOnFound([this](const TTCPSearchItem &) { EXPECT_FALSE(Stopped) << "callback after Stop"; });
        }
        // The sender is stopped and joined before the next round, because it holds a reference to
        // this round's port.
        sending = false;
        sender.join();
        Stopped = false;
        Found.clear();
        // Puts back the recording callback. In odd rounds the replacement's non-recording one is
        // swapped out here.
        Search->SetOnFound([this](const TTCPSearchItem &Item) {
            Found.push_back(Item.FSerial);
            EXPECT_FALSE(Stopped) << "callback after Stop";
        });
    }
}

// The TCP page within the wizard.
class TcpPage : public WizardTest {
protected:
    // Builds the main window with a temporary program folder and the fixture's driver. The TCP
    // page is told to listen on port 0, and the serial search page, when present, sees no ports.
    void SetUp() override
    {
        WizardTest::SetUp();
        TWizardOptions options;
        options.ProgramDir = FProgramDir.path();
        options.DriverFactory = DriverFactory();
        Window = std::make_unique<TfmMain>(options);
        Page = qobject_cast<TfmTCPParams *>(Window->FindPageByClass(QString::fromLatin1(PageClass::TCPParams)));
        ASSERT_NE(Page, nullptr);
        Page->SetAnnouncementPort(0);
        if (auto *serial = qobject_cast<TfmSearchDevice *>(
                Window->FindPageByClass(QString::fromLatin1(PageClass::SearchDevice))))
            serial->SetPortSource([] { return QList<TSystemPortInfo>(); });
        Window->show();
    }
    void TearDown() override
    {
        Window.reset();
        WizardTest::TearDown();
    }
    void GoToTcpPage()
    {
        // Next, then row 1 on the port-type page, then Next again, which must land on page 19 with
        // the listener already running.
        QTest::mouseClick(Window->btnNext, Qt::LeftButton);
        auto *portType =
            qobject_cast<TfmSelectPortType *>(Window->FindPageByClass(QString::fromLatin1(PageClass::SelectPortType)));
        portType->lbPortType->setCurrentRow(1);
        QTest::mouseClick(Window->btnNext, Qt::LeftButton);
        ASSERT_EQ(Window->PageIndex(), 19);
        ASSERT_TRUE(Page->Search().Active());
    }

    QTemporaryDir FProgramDir;
    std::unique_ptr<TfmMain> Window;
    TfmTCPParams *Page = nullptr;
};

TEST_F(TcpPage, ARegisterAnnouncingItselfIsListedOnceAndAgainOnTheNextVisit)
{
    TWatchdog watchdog("tcp page");
    GoToTcpPage();
    // On entry, the page's fields are filled from the driver's current address and port.
    EXPECT_EQ(Page->edtIP->text(), Controller().Driver().ComputerName());
    EXPECT_EQ(Page->edtPort->text(), QString::number(Controller().Driver().TCPPort()));
    // Next stays disabled until a check on this page succeeds.
    EXPECT_FALSE(Window->btnNext->isEnabled());
    const QByteArray datagram = "SN=0000000000014027;IP=192.168.1.10; port=7778";
    // Five copies, 20 ms apart with events processed in between, so each one is handled
    // separately.
    for (int i = 0; i < 5; ++i) {
        Announce(Page->Search().ListenPort(), datagram);
        QThread::msleep(20);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(WaitUntil([&] { return Page->lvDevices->topLevelItemCount() == 1 && Page->Search().Items().Count() == 1; }));
    QTreeWidgetItem *row = Page->lvDevices->topLevelItem(0);
    EXPECT_EQ(row->text(0), QStringLiteral("0000000000014027"));
    EXPECT_EQ(row->text(1), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(row->text(2), QStringLiteral("7778"));
    EXPECT_EQ(Page->lvDevices->topLevelItemCount(), 1);

    // Clicking the row copies its address and port.
    Page->edtIP->clear();
    Page->edtPort->clear();
    const QRect rect = Page->lvDevices->visualItemRect(row);
    QTest::mouseClick(Page->lvDevices->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(Page->edtIP->text(), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(Page->edtPort->text(), QStringLiteral("7778"));

    // Back: the listener stops and forgets; the row keeps working data of its own.
    QTest::mouseClick(Window->btnPrev, Qt::LeftButton);
    EXPECT_EQ(Window->PageIndex(), 18);
    EXPECT_FALSE(Page->Search().Active());
    qobject_cast<TfmSelectPortType *>(Window->FindPageByClass(QString::fromLatin1(PageClass::SelectPortType)))
        ->lbPortType->setCurrentRow(1);
    QTest::mouseClick(Window->btnNext, Qt::LeftButton);
    ASSERT_EQ(Window->PageIndex(), 19);
    EXPECT_EQ(Page->lvDevices->topLevelItemCount(), 0);
    Announce(Page->Search().ListenPort(), datagram);
    ASSERT_TRUE(WaitUntil([&] { return Page->lvDevices->topLevelItemCount() == 1; }));

    // Home stops the listener too.
    QTest::mouseClick(Window->btnHome, Qt::LeftButton);
    EXPECT_FALSE(Page->Search().Active());
}

TEST_F(TcpPage, AListenerThatCannotOpenItsPortSaysSo)
{
    TWatchdog watchdog("tcp page, port taken");
    // Another program holds the announcement port.
    const int other = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    ::getsockname(other, reinterpret_cast<sockaddr *>(&a), &len);
    const quint16 port = ntohs(a.sin_port);
    // Entering the page must leave the listener inactive, show the error label naming the port and
    // hide the progress bar.
    Page->SetAnnouncementPort(port);
    QTest::mouseClick(Window->btnNext, Qt::LeftButton);
    qobject_cast<TfmSelectPortType *>(Window->FindPageByClass(QString::fromLatin1(PageClass::SelectPortType)))
        ->lbPortType->setCurrentRow(1);
    QTest::mouseClick(Window->btnNext, Qt::LeftButton);
    ASSERT_EQ(Window->PageIndex(), 19);
    EXPECT_FALSE(Page->Search().Active());
    EXPECT_TRUE(Page->lblSearchError->isVisibleTo(Page));
    EXPECT_FALSE(Page->pbProgress->isVisibleTo(Page));
    EXPECT_TRUE(Page->lblSearchError->text().contains(QString::number(port)));
    ::close(other);
}

TEST_F(TcpPage, TheListStaysInPlaceWhenTheInfoLineAppears)
{
    TWatchdog watchdog("tcp page layout");
    GoToTcpPage();
    // Resizing to the current size forces one layout pass, so the list's geometry is settled
    // before it is measured.
    Window->resize(Window->size()); // one layout pass at the window's size
    QCoreApplication::processEvents();
    const QRect before = Page->lvDevices->geometry();
    Page->edtIP->setText(QStringLiteral("127.0.0.1"));
    Page->edtPort->setText(QString::number(FreeTcpPort()));
    // Checking a port nobody listens on fills lblInfo. The list must keep the same geometry once
    // that line appears.
    QTest::mouseClick(Page->btnCheck, Qt::LeftButton);
    ASSERT_FALSE(Page->lblInfo->text().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(Page->lvDevices->geometry(), before);
    // Two lines of a found register take no more room either.
    Page->lblInfo->setText(QStringLiteral("1\n2"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Page->lvDevices->geometry(), before);
}

TEST_F(TcpPage, AFailedCheckKeepsNextDisabled)
{
    TWatchdog watchdog("tcp check");
    GoToTcpPage();
    // Nothing listens on this port.
    Page->edtIP->setText(QStringLiteral("127.0.0.1"));
    Page->edtPort->setText(QString::number(FreeTcpPort()));
    QTest::mouseClick(Page->btnCheck, Qt::LeftButton);
    EXPECT_EQ(Page->lblInfo->text(), QStringLiteral("Нет связи с устройством"));
    EXPECT_FALSE(Window->btnNext->isEnabled());
    // The failed check still leaves the driver set up for the TCP check, with the values shown,
    // and no connection left open.
    EXPECT_EQ(Controller().Driver().ConnectionType(), 6);
    EXPECT_FALSE(Controller().Driver().UseIPAddress());
    EXPECT_EQ(Controller().Driver().TCPConnectionTimeout(), 2000);
    EXPECT_FALSE(Controller().Driver().isConnectionOpen());
    // A port that is no port number is an error shown to the user.
    Page->edtPort->setText(QStringLiteral("70000"));
    QTest::mouseClick(Page->btnCheck, Qt::LeftButton);
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages.back().Kind, TMessageKind::Error);
    EXPECT_FALSE(Window->btnNext->isEnabled());
}


TEST_F(TcpPage, AVirtualRegisterOnTheNetworkIsHeardCheckedAndChosen)
{
    TWatchdog watchdog("register on the network", std::chrono::seconds(120));
    // A free UDP port is used both for the emulator's announcements and for the page's listener.
    const quint16 udp = FreePort(SOCK_DGRAM);
    Page->SetAnnouncementPort(udp);
    EmulatorProcess::Options options;
    options.tcp = true;
    options.announce = true;
    options.announcePort = udp;
    EmulatorProcess emulator(options);
    QString error;
    ASSERT_TRUE(emulator.start(&error)) << error.toStdString();
    // The expected serial and model are taken from the fixture engine's profile.
    const QString serial = Engine->profile().identity.value("serialNumber").toString();
    const QString model = Engine->profile().identity.value("description").toString();

    GoToTcpPage();
    // It announces itself every second: heard once, listed once.
    ASSERT_TRUE(WaitUntil([&] { return Page->lvDevices->topLevelItemCount() == 1; }, 30000));
    // Waiting 2.5 s allows further announcements to arrive, and the list must still show one row.
    QTest::qWait(2500);
    ASSERT_EQ(Page->lvDevices->topLevelItemCount(), 1);
    QTreeWidgetItem *row = Page->lvDevices->topLevelItem(0);
    EXPECT_EQ(row->text(0), serial);
    EXPECT_EQ(row->text(2), QString::number(emulator.tcpPort()));

    // Again after "< Назад" and a new visit.
    QTest::mouseClick(Window->btnPrev, Qt::LeftButton);
    qobject_cast<TfmSelectPortType *>(Window->FindPageByClass(QString::fromLatin1(PageClass::SelectPortType)))
        ->lbPortType->setCurrentRow(1);
    QTest::mouseClick(Window->btnNext, Qt::LeftButton);
    ASSERT_EQ(Window->PageIndex(), 19);
    ASSERT_TRUE(WaitUntil([&] { return Page->lvDevices->topLevelItemCount() == 1; }, 30000));
    row = Page->lvDevices->topLevelItem(0);

    // Choose it and check the connection.
    const QRect rect = Page->lvDevices->visualItemRect(row);
    QTest::mouseClick(Page->lvDevices->viewport(), Qt::LeftButton, {}, rect.center());
    Page->edtIP->setText(QStringLiteral("127.0.0.1")); // the emulator announces its bind address
    QTest::mouseClick(Page->btnCheck, Qt::LeftButton);
    // A successful check shows no message box. The info line shows the model and serial the driver
    // found, and the controller keeps them.
    EXPECT_TRUE(Messages.empty()) << LastMessageText().toStdString();
    EXPECT_EQ(Page->lblInfo->text(), QStringLiteral("Найдено устройство %1, Зав. номер: %2\nДля продолжения нажмите \"Далее\"")
                                         .arg(model, serial));
    EXPECT_EQ(Controller().KKTName, model);
    EXPECT_EQ(Controller().KKTSN, serial);
    ASSERT_TRUE(Window->btnNext->isEnabled());
    // The check closes its connection again once it has found the register.
    EXPECT_FALSE(Controller().Driver().isConnectionOpen());

    // "Далее >" keeps the TCP settings and leads to the work types.
    QTest::mouseClick(Window->btnNext, Qt::LeftButton);
    // Next stops the listener and moves to page 2, and the driver keeps the TCP type and the
    // emulator's port.
    EXPECT_EQ(Window->PageIndex(), 2);
    EXPECT_FALSE(Page->Search().Active());
    TZelmar &d = Controller().Driver();
    EXPECT_EQ(d.ConnectionType(), 6);
    EXPECT_EQ(d.TCPPort(), int(emulator.tcpPort()));
    EXPECT_EQ(d.ReadSerialNumber(), 0);
    d.Disconnect();
}

TEST_F(TcpPage, ClosingWhileRegistersAnnounceEndsCleanly)
{
    TWatchdog watchdog("close under a flood");
    GoToTcpPage();
    const quint16 port = Page->Search().ListenPort();
    std::atomic<bool> sending{true};
    // Cycles through 500 serials, so the list keeps growing until the window closes.
    std::thread sender([&] {
        TAnnouncer socket;
        for (int i = 0; sending.load(); ++i)
            socket.Send(port, AnnouncementOf(QString::number(i % 500)));
    });
    ASSERT_TRUE(WaitUntil([&] { return Page->lvDevices->topLevelItemCount() > 0; }));
    // Closing must stop the listener. The row count taken next must not change after 20 ms and an
    // event pass, so nothing is added after the close.
    Window->close();
    EXPECT_FALSE(Page->Search().Active());
    const int rows = Page->lvDevices->topLevelItemCount();
    QThread::msleep(20);
    QCoreApplication::processEvents();
    EXPECT_EQ(Page->lvDevices->topLevelItemCount(), rows);
    // The window is destroyed while the sender is still running. The sender is stopped and joined
    // only afterwards.
    Window.reset();
    QCoreApplication::processEvents();
    sending = false;
    sender.join();
}

} // namespace
