// The serial device search against virtual registers on pseudo-terminals: every port at once,
// each register found at its own rate, an empty port, stopping, and binding the wizard to the
// register the user picks.
#include "WizardFixture.h"

#include "common/PortMap.h"
#include "tests/support/EmulatorProcess.h"
#include "wizard/frame/PageClasses.h"
#include "wizard/search/ZelmarSearchDevice.h"
#include "wizard/search/fmuSearchDevice.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace wizard;

namespace {

// A serial port with nothing on it: a pseudo-terminal nobody answers on, in the port map.
class TSilentPort {
public:
    // If opening, granting or unlocking the pseudo-terminal fails, the path stays empty and the
    // number stays 0; callers check the number with ASSERT_GT.
    TSilentPort()
    {
        FMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (FMaster < 0 || ::grantpt(FMaster) != 0 || ::unlockpt(FMaster) != 0)
            return;
        FPath = QString::fromLocal8Bit(::ptsname(FMaster));
        // The slave path goes into the port map under a friendly name, which gives the number the
        // wizard searches under.
        FNumber = portmap::AddPort(FPath, QStringLiteral("Пустой порт"));
    }
    // The map entry is removed only if one was added. The master is closed last; while it is open
    // the slave device stays present for the searches.
    ~TSilentPort()
    {
        if (!FPath.isEmpty())
            portmap::RemovePort(FPath);
        if (FMaster >= 0)
            ::close(FMaster);
    }
    int Number() const { return FNumber; }

private:
    int FMaster = -1;
    QString FPath;
    int FNumber = 0;
};

class SerialSearch : public WizardTest {
protected:
    // A register on a pseudo-terminal answering at Baud; returns its port number.
    int StartRegister(int Baud)
    {
        EmulatorProcess::Options options;
        options.serial = true;
        options.baud = Baud;
        auto emulator = std::make_unique<EmulatorProcess>(options);
        QString error;
        EXPECT_TRUE(emulator->start(&error)) << error.toStdString();
        const int number = emulator->comNumber();
        EXPECT_GT(number, 0) << emulator->output().toStdString();
        // The emulator is kept in Registers, so its process lives until the fixture ends.
        Registers.push_back(std::move(emulator));
        return number;
    }

    // The page, searching only the ports this test made.
    std::unique_ptr<TfmSearchDevice> MakePage()
    {
        auto page = std::make_unique<TfmSearchDevice>();
        // Ours is copied when the page is made, so a test must fill Ours before MakePage; later
        // changes do not reach the page.
        const QSet<int> ours = Ours;
        page->SetPortSource([ours] {
            QList<TSystemPortInfo> ports;
            // Each system port whose friendly name gives one of this test's numbers is kept, so
            // other serial ports on the machine are never searched.
            for (const TSystemPortInfo &p : SystemSerialPorts())
                if (ours.contains(ComNumberFromFriendlyName(p.FriendlyName)))
                    ports.append(p);
            return ports;
        });
        return page;
    }

    // True for an empty list as well.
    static bool AllFinished(const TfmSearchDevice &Page)
    {
        for (const ISearchDevicePtr &s : Page.Searches())
            if (!s->GetState().Finished)
                return false;
        return true;
    }
    // Returns the first search with the port, or null when none has it.
    static ISearchDevicePtr SearchOf(const TfmSearchDevice &Page, int Port)
    {
        for (const ISearchDevicePtr &s : Page.Searches())
            if (s->GetParams().PortNumber == Port)
                return s;
        return nullptr;
    }

    std::vector<std::unique_ptr<EmulatorProcess>> Registers;
    QSet<int> Ours;
};

TEST_F(SerialSearch, FindsEveryRegisterAtItsRateAndBindsTheChosenOne)
{
    TWatchdog watchdog("serial search", std::chrono::seconds(180));
    const int at115200 = StartRegister(115200);
    const int at9600 = StartRegister(9600);
    const int at4800 = StartRegister(4800);
    TSilentPort silent;
    ASSERT_GT(silent.Number(), 0);
    // The set drops duplicates, so a size of 4 shows that the four ports got distinct numbers.
    Ours = {at115200, at9600, at4800, silent.Number()};
    ASSERT_EQ(Ours.size(), 4);

    Driver();
    auto page = MakePage();
    page->Shown();
    ASSERT_EQ(page->Searches().size(), 4);
    // Waits up to 120000 ms. Three entries are listed, one per register; the silent port adds
    // none.
    ASSERT_TRUE(WaitUntil([&] { return page->lblStatus->text() == QStringLiteral("Поиск завершен"); }, 120000));
    EXPECT_TRUE(AllFinished(*page));
    ASSERT_EQ(page->lvDevices->count(), 3);

    // The expected entries are built from the emulator profile as model, COM and port, rate, then
    // ЗН and serial.
    const QString model = Engine->profile().identity.value("description").toString();
    const QString serial = Engine->profile().identity.value("serialNumber").toString();
    const std::pair<int, int> found[] = {{at115200, 115200}, {at9600, 9600}, {at4800, 4800}};
    QStringList listed;
    for (int i = 0; i < page->lvDevices->count(); ++i)
        listed << page->lvDevices->item(i)->text();
    for (const auto &[port, rate] : found) {
        const QString text = QStringLiteral("%1, COM%2, %3, ЗН: %4").arg(model).arg(port).arg(rate).arg(serial);
        EXPECT_TRUE(listed.contains(text)) << text.toStdString() << "\nlisted: " << listed.join('\n').toStdString();
        const ISearchDevicePtr s = SearchOf(*page, port);
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->GetState().Succeded);
        EXPECT_EQ(s->GetParams().Baudrate, rate);
        EXPECT_EQ(s->GetName(), model);
        EXPECT_EQ(s->GetSerial(), serial);
        // The device id of every found register equals the profile's model field.
        EXPECT_EQ(s->GetState().DeviceID, Engine->profile().identity.value("model").toInt());
    }
    // The silent port's search ran to the end without a find.
    const ISearchDevicePtr empty = SearchOf(*page, silent.Number());
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->GetState().Succeded);
    EXPECT_EQ(empty->GetState().Text, QStringLiteral("Не найдено"));

    // "Далее >" on the register at 9600 binds the wizard's driver to its port and rate.
    for (int i = 0; i < page->lvDevices->count(); ++i)
        if (page->lvDevices->item(i)->text().contains(QStringLiteral(", 9600,")))
            page->lvDevices->setCurrentRow(i);
    // The register on the chosen port answers, so Next does not throw here, unlike with the
    // scripted search.
    ASSERT_NO_THROW(page->Next());
    TZelmar &d = Controller().Driver();
    EXPECT_EQ(d.ConnectionType(), 0);
    EXPECT_EQ(d.ComNumber(), at9600);
    // 9600 is read back as 2, as in the scripted binding test.
    EXPECT_EQ(d.BaudRate(), 2);
    EXPECT_EQ(d.Timeout(), 1000);
    EXPECT_EQ(Controller().KKTName, model);
    EXPECT_EQ(Controller().KKTSN, serial);
    EXPECT_EQ(Controller().NextPageClass, QString::fromLatin1(PageClass::SelectWorkType));
    EXPECT_FALSE(d.isConnectionOpen());
    // The binding works: the register answers the wizard's driver on that port.
    EXPECT_EQ(d.ReadSerialNumber(), 0) << d.ResultCodeDescription().toStdString();
    EXPECT_EQ(d.SerialNumber(), serial);
    // Disconnecting ends the test's own use of the register's port.
    d.Disconnect();
}

TEST_F(SerialSearch, StopEndsEveryPortAsCancelled)
{
    TWatchdog watchdog("stopped serial search", std::chrono::seconds(120));
    // None of them answers at the first rate tried, so the stop always comes in time.
    const int at9600 = StartRegister(9600);
    // The register at 4800 and the silent port are searched alongside, so all three are still
    // running when Stop is clicked.
    const int at4800 = StartRegister(4800);
    TSilentPort silent;
    Ours = {at9600, at4800, silent.Number()};
    Driver();
    auto page = MakePage();
    page->Shown();
    QTest::mouseClick(page->btnStop, Qt::LeftButton);
    // Waits up to 60000 ms. Every search ends unsucceeded with the cancelled text, and the list
    // stays empty.
    ASSERT_TRUE(WaitUntil([&] { return page->lblStatus->text() == QStringLiteral("Поиск завершен"); }, 60000));
    EXPECT_TRUE(AllFinished(*page));
    EXPECT_EQ(page->lvDevices->count(), 0);
    ASSERT_EQ(page->Searches().size(), 3);
    for (const ISearchDevicePtr &s : page->Searches()) {
        EXPECT_FALSE(s->GetState().Succeded);
        EXPECT_EQ(s->GetState().Text, QStringLiteral("Поиск отменен"));
    }
}

TEST_F(SerialSearch, RepeatingOrClosingDuringTheSearchReturns)
{
    TWatchdog watchdog("repeat and close during the search", std::chrono::seconds(120));
    // Two ports where no search can succeed, so the workers are still busy at each step below.
    TSilentPort silentA, silentB;
    Ours = {silentA.Number(), silentB.Number()};
    Driver();
    auto page = MakePage();
    page->Shown();
    QTest::qWait(100); // the workers are inside their first attempt
    QTest::mouseClick(page->btnRepeat, Qt::LeftButton); // disabled while searching: nothing
    page->StopAll();
    page->StartSearch(); // "Повторить поиск": the previous workers are released
    ASSERT_EQ(page->Searches().size(), 2);
    QTest::qWait(100);
    // Closing while the workers run must return and release every search; Shown then starts new
    // ones.
    page->CloseEvent();
    EXPECT_TRUE(page->Searches().isEmpty());
    page->Shown();
    QTest::qWait(100);
    page.reset(); // destroyed with workers running
}

TEST_F(SerialSearch, APortHeldByAnotherUserIsNotFound)
{
    TWatchdog watchdog("locked port", std::chrono::seconds(120));
    const int port = StartRegister(115200);
    Ours = {port};
    // Another driver object holds the port for the whole search.
    TZelmar holder;
    // The holder is set to connection type 0 and the register's port, the same settings Next
    // binds.
    holder.SetConnectionType(0);
    holder.SetComNumber(port);
    // LockPort returns 0 on success; the port stays held until UnlockPort below.
    ASSERT_EQ(holder.LockPort(), 0) << holder.ResultCodeDescription().toStdString();
    TZelmarSearchDevice search;
    // The port, with the 0 and 300 the scripted test saw the page hand to each search.
    search.SetParams({port, 0, 300});
    search.Search();
    ASSERT_TRUE(WaitUntil([&] { return search.GetState().Finished; }, 60000));
    EXPECT_FALSE(search.GetState().Succeded);
    EXPECT_EQ(search.GetState().Text, QStringLiteral("Не найдено"));
    holder.UnlockPort();
    // Free again: found.
    search.Search();
    ASSERT_TRUE(WaitUntil([&] { return search.GetState().Finished; }, 60000));
    EXPECT_TRUE(search.GetState().Succeded) << search.GetState().Text.toStdString();
}

} // namespace
