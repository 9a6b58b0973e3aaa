// The "Поиск устройств" page with scripted port searches: which ports are searched, how results
// are listed, stopping, repeating, and what "Далее >" binds.
#include "WizardFixture.h"

#include "common/Errors.h"
#include "wizard/frame/PageClasses.h"
#include "wizard/search/fmuSearchDevice.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <mutex>

using namespace wizard;

namespace {

// A main window that only records what the pages ask of it.
class TRecordingWindow : public TWizardWindow {
public:
    // Each call is counted, so a test can check that a double click on a found device moves the
    // wizard on exactly once.
    void Next() override { ++NextCalls; }
    void Prev() override {}
    void Home() override {}
    // Only the last value is kept; it starts true, so a test sees false only after the page has
    // actually disabled "Далее >".
    void EnableNext(bool Value) override { NextEnabled = Value; }
    void EnablePrev(bool) override {}
    void EnableHome(bool) override {}
    void EnableSettings(bool) override {}
    // No page is ever found by class through this window.
    TParamPage *FindPageByClass(const QString &) const override { return nullptr; }
    // Starts true, which lets the leaving test see Prev turn "Далее >" back on after the search
    // page had turned it off.
    bool NextEnabled = true;
    int NextCalls = 0;
};

// A port search whose outcome the test decides.
class TScriptedSearch : public ISearchDevice {
public:
    // Each start replaces the whole state with a fresh unfinished record, so Finished, Succeded
    // and Added from an earlier run are cleared, and the start is counted.
    void Search() override
    {
        std::lock_guard<std::mutex> g(FLock);
        ++Searches;
        FState = TSearchState();
        FState.Text = QStringLiteral("Поиск: 115200");
    }
    // Every call is counted, but the text changes only while unfinished: a found or not-found
    // outcome survives a later stop, and a running search ends as cancelled.
    void Stop() override
    {
        std::lock_guard<std::mutex> g(FLock);
        ++Stops;
        if (!FState.Finished) {
            FState.Finished = true;
            FState.Text = QStringLiteral("Поиск отменен");
        }
    }
    // The page calls this once it has put the result in its list; the test reads the flag to check
    // that the listing happened.
    void Added() override
    {
        std::lock_guard<std::mutex> g(FLock);
        FState.Added = true;
    }
    QString GetName() const override { return Name; }
    QString GetSerial() const override { return Serial; }
    // Every accessor takes the same lock as the setters. The state is returned by value, so a
    // caller keeps a snapshot.
    TSearchState GetState() const override
    {
        std::lock_guard<std::mutex> g(FLock);
        return FState;
    }
    TSearchParamsRec GetParams() const override
    {
        std::lock_guard<std::mutex> g(FLock);
        return FParams;
    }
    void SetParams(const TSearchParamsRec &Params) override
    {
        std::lock_guard<std::mutex> g(FLock);
        FParams = Params;
    }
    // A single rate is offered.
    QList<int> GetBaudrates() const override { return {115200}; }

    // Ends the search as succeeded and writes the rate into the params; the binding test shows
    // this rate reaching the driver after Next.
    void Found(int Baudrate, const QString &Text)
    {
        std::lock_guard<std::mutex> g(FLock);
        FParams.Baudrate = Baudrate;
        FState.Finished = FState.Succeded = true;
        FState.Text = Text;
    }
    // Ends without success and leaves the params' rate as the page set it.
    void NotFound()
    {
        std::lock_guard<std::mutex> g(FLock);
        FState.Finished = true;
        FState.Text = QStringLiteral("Не найдено");
    }

    // Plain fields set by the test before Found; GetName and GetSerial return them, and they reach
    // the controller's KKTName and KKTSN on Next.
    QString Name, Serial;
    int Searches = 0, Stops = 0;

private:
    // Mutable so that the const getters can lock it.
    mutable std::mutex FLock;
    TSearchParamsRec FParams;
    TSearchState FState;
};

class SearchPage : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        // A new page for each test, so no search or list entry carries over between tests.
        Page = std::make_unique<TfmSearchDevice>();
        // The lambda returns Ports when the page asks, not when this line runs, so a test fills
        // Ports after SetUp and before Shown.
        Page->SetPortSource([this] { return Ports; });
        // The page holds each search through the shared pointer it gets back; Made keeps only weak
        // pointers, so a search the page lets go expires here, which the repeat test checks.
        Page->SetSearchFactory([this] {
            auto search = std::make_shared<TScriptedSearch>();
            Made.push_back(search);
            return search;
        });
        Driver();
        // Attaching the window routes the page's EnableNext and Next requests to Window, where the
        // tests read them.
        Controller().AttachWindow(&Window);
        Page->resize(500, 400);
        Page->show();
    }
    void TearDown() override
    {
        // The page is destroyed while Window is still attached; Window, a member, outlives both
        // steps.
        Page.reset();
        Controller().DetachWindow(&Window);
        WizardTest::TearDown();
    }
    // The search of a port, from the ones made last.
    std::shared_ptr<TScriptedSearch> SearchOf(int Port)
    {
        // Expired entries fail lock and are skipped, so after a repeat only the live searches can
        // match. The first match in creation order is returned, and null when no live search has
        // the port.
        for (const auto &weak : Made)
            if (auto s = weak.lock(); s && s->GetParams().PortNumber == Port)
                return s;
        return nullptr;
    }
    // One tick of the page's timer, however long the machine takes to deliver it.
    void Tick()
    {
        // With the timer stopped no tick will come, so only pending events are handled; a Tick
        // after the search has ended therefore returns at once instead of waiting 10 seconds.
        if (!Page->tmrSearch->isActive()) {
            QCoreApplication::processEvents();
            return;
        }
        bool ticked = false;
        // Connected after the activity check, so only a timeout that comes from now on counts.
        const auto connection = QObject::connect(Page->tmrSearch, &QTimer::timeout, [&ticked] { ticked = true; });
        // qWaitFor runs the event loop, and with it the page's timer, for up to 10000 ms.
        EXPECT_TRUE(QTest::qWaitFor([&ticked] { return ticked; }, 10000)) << "the search timer never ticked";
        // Disconnecting before return keeps the lambda, which refers to the local ticked, from
        // ever running later.
        QObject::disconnect(connection);
    }

    QList<TSystemPortInfo> Ports;
    std::vector<std::weak_ptr<TScriptedSearch>> Made;
    std::unique_ptr<TfmSearchDevice> Page;
    TRecordingWindow Window;
};

TEST_F(SearchPage, AComputerWithoutPortsEndsAtTheFirstTick)
{
    // Shown starts the search with an empty port list: the status reads "Поиск устройств..." and
    // no search object exists.
    Page->Shown();
    EXPECT_EQ(Page->lblStatus->text(), QStringLiteral("Поиск устройств..."));
    EXPECT_TRUE(Page->Searches().isEmpty());
    // Pending layout work runs first, so the geometry taken below is the settled one.
    QCoreApplication::processEvents();
    const QRect listBefore = Page->lvDevices->geometry();
    // A single tick with no searches ends the whole search: Repeat on, Stop off, progress bar
    // hidden.
    Tick();
    EXPECT_EQ(Page->lblStatus->text(), QStringLiteral("Поиск завершен"));
    EXPECT_TRUE(Page->btnRepeat->isEnabled());
    EXPECT_FALSE(Page->btnStop->isEnabled());
    // isVisibleTo asks about the bar relative to the page, whether or not the page's window is on
    // screen.
    EXPECT_FALSE(Page->pbProgress->isVisibleTo(Page.get()));
    EXPECT_EQ(Page->lvDevices->count(), 0);
    // The progress picture leaves its place empty: the list does not move.
    QCoreApplication::processEvents();
    EXPECT_EQ(Page->lvDevices->geometry(), listBefore);
}

TEST_F(SearchPage, SearchesEveryNumberedPortButTheExcludedOnes)
{
    // Six entries, of which only COM5 and COM1 are searched. COM6 and COM7 have numbers yet are
    // excluded; the LPT entry and the unnumbered one have no COM number.
    Ports = {
        {QStringLiteral("USB Serial Port (COM5)"), QStringLiteral("USB\\VID_0403&PID_6001")},
        {QStringLiteral("Modem (COM6)"), QStringLiteral("USB\\VID_0E8D&PID_0001")},
        {QStringLiteral("Phone (COM7)"), QStringLiteral("USB\\VID_1234&PID_2012")},
        {QStringLiteral("Printer Port (LPT1)"), QStringLiteral("ACPI\\PNP0400")},
        {QStringLiteral("Serial (no number)"), QStringLiteral("/dev/ttyS9")},
        {QStringLiteral("ttyS0 (COM1)"), QStringLiteral("/dev/ttyS0")},
    };
    Page->Shown();
    ASSERT_EQ(Page->Searches().size(), 2);
    for (int port : {5, 1}) {
        auto s = SearchOf(port);
        ASSERT_TRUE(s) << port;
        EXPECT_EQ(s->Searches, 1);
        // The page starts each search with rate 0 and timeout 300.
        EXPECT_EQ(s->GetParams().Baudrate, 0);
        EXPECT_EQ(s->GetParams().Timeout, 300);
    }
    EXPECT_FALSE(Page->btnRepeat->isEnabled());
    EXPECT_TRUE(Page->btnStop->isEnabled());

    // With both searches still running after a tick, the status has two dots instead of the three
    // set by Shown.
    Tick();
    EXPECT_EQ(Page->lblStatus->text(), QStringLiteral("Поиск устройств.."));
    // Port 1 finds a device while port 5 is still running; the next tick lists its text and marks
    // the search Added.
    SearchOf(1)->Found(9600, QStringLiteral("ТАРВЕЛ-Ф, COM1, 9600, ЗН: 0000000000014027"));
    Tick();
    ASSERT_EQ(Page->lvDevices->count(), 1);
    EXPECT_EQ(Page->lvDevices->item(0)->text(), QStringLiteral("ТАРВЕЛ-Ф, COM1, 9600, ЗН: 0000000000014027"));
    EXPECT_EQ(Page->lblStatus->text(), QStringLiteral("Поиск устройств.."));
    EXPECT_TRUE(SearchOf(1)->GetState().Added);
    // The last search ends without a find; the tick after that ends the whole search. The
    // not-found port adds no entry, and the found one is not listed a second time.
    SearchOf(5)->NotFound();
    Tick();
    EXPECT_EQ(Page->lblStatus->text(), QStringLiteral("Поиск завершен"));
    EXPECT_EQ(Page->lvDevices->count(), 1); // listed once, not found ports not at all
    EXPECT_TRUE(Page->btnRepeat->isEnabled());

    // "Далее >" follows the selection; a double click acts as "Далее >".
    EXPECT_FALSE(Window.NextEnabled);
    // Selecting the single row turns "Далее >" on, and clearing the selection turns it off again.
    Page->lvDevices->setCurrentRow(0);
    EXPECT_TRUE(Window.NextEnabled);
    Page->lvDevices->clearSelection();
    EXPECT_FALSE(Window.NextEnabled);
    // The signal is emitted directly rather than through a simulated mouse double click.
    emit Page->lvDevices->itemDoubleClicked(Page->lvDevices->item(0));
    EXPECT_EQ(Window.NextCalls, 1);
}

TEST_F(SearchPage, StopEndsEveryPortAsCancelled)
{
    // Neither search has finished when Stop is clicked, so both keep the cancelled text; the next
    // tick then ends the whole search with an empty list.
    Ports = {{QStringLiteral("A (COM1)"), QStringLiteral("X")}, {QStringLiteral("B (COM2)"), QStringLiteral("Y")}};
    Page->Shown();
    QTest::mouseClick(Page->btnStop, Qt::LeftButton);
    for (int port : {1, 2}) {
        EXPECT_EQ(SearchOf(port)->Stops, 1);
        EXPECT_EQ(SearchOf(port)->GetState().Text, QStringLiteral("Поиск отменен"));
    }
    Tick();
    EXPECT_EQ(Page->lblStatus->text(), QStringLiteral("Поиск завершен"));
    EXPECT_EQ(Page->lvDevices->count(), 0);
}

TEST_F(SearchPage, RepeatReleasesThePreviousSearches)
{
    Ports = {{QStringLiteral("A (COM1)"), QStringLiteral("X")}};
    Page->Shown();
    // A weak pointer, so the test itself does not keep the first search alive.
    std::weak_ptr<TScriptedSearch> first = SearchOf(1);
    first.lock()->Found(115200, QStringLiteral("found"));
    Tick();
    ASSERT_EQ(Page->lvDevices->count(), 1);
    // Repeat drops the old searches: the first one expires, so nothing else still owns it. The
    // list is emptied, and one new search for the port starts once, with the status back at three
    // dots.
    QTest::mouseClick(Page->btnRepeat, Qt::LeftButton);
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(Page->lvDevices->count(), 0);
    ASSERT_EQ(Page->Searches().size(), 1);
    EXPECT_EQ(SearchOf(1)->Searches, 1);
    EXPECT_EQ(Page->lblStatus->text(), QStringLiteral("Поиск устройств..."));
}

TEST_F(SearchPage, NextWithoutSelectionOrWithAStaleEntryBindsNothing)
{
    Ports = {{QStringLiteral("A (COM1)"), QStringLiteral("X")}};
    Page->Shown();
    // Taken before Next, so the comparisons below show that Next left the driver's connection type
    // as it was.
    TZelmar &d = Controller().Driver();
    const int connection = d.ConnectionType();
    Controller().KKTName = QStringLiteral("before");
    // Cleared so that the check below shows Next itself set it.
    Controller().NextPageClass.clear();
    // With nothing selected, Next still picks SelectWorkType as the next page and stops the
    // running search once, but binds nothing.
    Page->Next();
    EXPECT_EQ(Controller().NextPageClass, QString::fromLatin1(PageClass::SelectWorkType));
    EXPECT_EQ(d.ConnectionType(), connection);
    EXPECT_EQ(SearchOf(1)->Stops, 1);

    // An entry whose port has no search (left over, or forged) binds nothing either.
    auto *stale = new QListWidgetItem(QStringLiteral("old"), Page->lvDevices);
    // The page reads a port number from an entry's UserRole; 42 matches no search, so Next must
    // neither throw nor change the driver or KKTName.
    stale->setData(Qt::UserRole, 42);
    Page->lvDevices->setCurrentItem(stale);
    EXPECT_NO_THROW(Page->Next());
    EXPECT_EQ(d.ConnectionType(), connection);
    EXPECT_EQ(Controller().KKTName, QStringLiteral("before"));
}

TEST_F(SearchPage, NextBindsTheDriverToThePortAndRateFound)
{
    // A three-digit port number, to check that it reaches the driver unchanged.
    Ports = {{QStringLiteral("A (COM250)"), QStringLiteral("X")}};
    Page->Shown();
    auto s = SearchOf(250);
    s->Name = QStringLiteral("ТАРВЕЛ-Ф");
    s->Serial = QStringLiteral("0000000000014027");
    // Name and serial are set before Found, so they are already in place when the tick lists the
    // entry.
    s->Found(9600, QStringLiteral("ТАРВЕЛ-Ф, COM250, 9600, ЗН: 0000000000014027"));
    Tick();
    ASSERT_EQ(Page->lvDevices->count(), 1);
    Page->lvDevices->setCurrentRow(0);
    TZelmar &d = Controller().Driver();
    // No register is on that port here: the status query fails and the step with it.
    try {
        // Next binds the driver first and then queries the register; that query fails and throws
        // EError, but the binding and the names set before the throw remain.
        Page->Next();
        FAIL() << "bound to a port without a register";
    } catch (const EError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ошибка -"))) << e.Message().toStdString();
    }
    EXPECT_EQ(Controller().KKTName, QStringLiteral("ТАРВЕЛ-Ф"));
    EXPECT_EQ(Controller().KKTSN, QStringLiteral("0000000000014027"));
    // Bound values: connection type 0, protocol 0, port 250, and the rate found as 9600 read back
    // as 2. The timeout is 1000, not the 300 used for searching, and the connection is left
    // closed.
    EXPECT_EQ(d.ConnectionType(), 0);
    EXPECT_EQ(d.ProtocolType(), 0);
    EXPECT_EQ(d.ComNumber(), 250);
    EXPECT_EQ(d.BaudRate(), 2);
    EXPECT_EQ(d.Timeout(), 1000);
    EXPECT_FALSE(d.isConnectionOpen());
}

TEST_F(SearchPage, LeavingTheListStopsTheSearches)
{
    Ports = {{QStringLiteral("A (COM1)"), QStringLiteral("X")}};
    Page->Shown();
    EXPECT_FALSE(Window.NextEnabled);
    // Prev stops the running search and turns "Далее >" back on for the page the window goes back
    // to.
    Page->Prev();
    EXPECT_EQ(SearchOf(1)->Stops, 1);
    EXPECT_TRUE(Window.NextEnabled);
    Page->Shown();
    // After a second Shown and then Home, the search found for port 1 has still seen a single
    // Stop.
    Page->Home();
    EXPECT_EQ(SearchOf(1)->Stops, 1);
    // CloseEvent releases every search the page held.
    Page->CloseEvent();
    EXPECT_TRUE(Page->Searches().isEmpty());
}

} // namespace
