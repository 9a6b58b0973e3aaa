// The network set-up pages: the link pages write the register's cells (and nothing when an
// address or the port is wrong), the WiFi password never comes back into the form, the link
// check finds the register or says why not and can always be stopped, and the OFD exchange
// page counts what is still unsent.
#include "WizardFixture.h"

#include "common/Errors.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/Tables.h"
#include "tests/support/EmulatorProcess.h"
#include "wizard/frame/PageClasses.h"
#include "wizard/network/CheckLanWorkTask.h"
#include "wizard/network/fmuCheckLAN.h"
#include "wizard/network/fmuNetParams.h"
#include "wizard/network/fmuOFDExchangeState.h"
#include "wizard/network/fmuSelectNetType.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

using namespace wizard;

namespace {

// The wizard's four buttons as the pages set them.
class TButtonsWindow : public TWizardWindow {
public:
    // Each flag keeps the last value a page passed to the matching Enable call. All four start
    // true, so AllEnabled holds before any page has run.
    bool Next_ = true, Prev_ = true, Home_ = true, Settings_ = true;
    // The navigation calls do nothing here. A page's Next therefore shows up only through
    // Controller().NextPageClass, which the tests read.
    void Next() override {}
    void Prev() override {}
    void Home() override {}
    void EnableNext(bool Value) override { Next_ = Value; }
    void EnablePrev(bool Value) override { Prev_ = Value; }
    void EnableHome(bool Value) override { Home_ = Value; }
    void EnableSettings(bool Value) override { Settings_ = Value; }
    // No class name finds a page, so a page that asks for another page gets null.
    TParamPage *FindPageByClass(const QString &) const override { return nullptr; }
    // AllEnabled and AllDisabled both test all four flags. A mix of enabled and disabled buttons
    // makes both of them false.
    bool AllEnabled() const { return Next_ && Prev_ && Home_ && Settings_; }
    bool AllDisabled() const { return !Next_ && !Prev_ && !Home_ && !Settings_; }
};

// Fixture for the network pages. It attaches the button recorder to the controller and gives
// helpers that read and write row 1 of the emulated register's tables. It also turns the
// emulator's call log into a list of table writes.
class NetworkPages : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        // The recorder is attached before any page runs, so every EnableX call a page makes lands
        // in Buttons. The result of Driver() is not kept.
        Controller().AttachWindow(&Buttons);
        Driver();
    }
    void TearDown() override
    {
        // Teardown undoes SetUp in reverse order: the recorder is detached before the base fixture
        // tears down.
        Controller().DetachWindow(&Buttons);
        WizardTest::TearDown();
    }

    void SetCell(int Table, int Field, const QVariant &Value)
    {
        // rc starts at -1, so a transaction that never runs the lambda also fails the nonzero
        // check below.
        int rc = -1;
        // The write goes through a transaction on row 1. Either a failed transaction or a nonzero
        // writeCell code fails the test, and the message names the cell as table.field.
        ASSERT_TRUE(Engine->transact([&](emu::Store &s) { rc = emu::writeCell(s, Engine->profile(), Table, 1, Field, Value); }));
        ASSERT_EQ(rc, 0) << Table << "." << Field;
    }
    QString Cell(int Table, int Field)
    {
        QString v;
        // The transaction's result is ignored here, so a read that does not happen leaves the
        // string empty.
        Engine->transact([&](emu::Store &s) { v = emu::readCell(s, Engine->profile(), Table, 1, Field).toString(); });
        return v;
    }
    // Writes four consecutive fields of table 16, starting at First. For example, First 3 with
    // {127, 0, 0, 9} writes 16.3=127, 16.4=0, 16.5=0 and 16.6=9. Octets must hold at least four
    // entries.
    void SetOctets(int First, const QList<int> &Octets)
    {
        for (int i = 0; i < 4; ++i)
            SetCell(16, First + i, Octets[i]);
    }
    // The register's table writes since the mark, as "table.field=value".
    QStringList WritesSince(int Mark) const
    {
        QStringList writes;
        const auto log = Engine->callLog();
        // Mark indexes into the call log. Only WriteTable calls at or after it are listed, in the
        // order the register received them.
        for (int i = Mark; i < log.size(); ++i)
            if (log[i].method == QLatin1String("WriteTable")) {
                const QVariantMap &in = log[i].inputs;
                const int table = in.value(QStringLiteral("TableNumber")).toInt();
                const int field = in.value(QStringLiteral("FieldNumber")).toInt();
                // The field definition decides which input holds the value. String fields read
                // ValueOfFieldString, for example "21.7=Склад". Integer fields, and any field with
                // no definition, read ValueOfFieldInteger.
                const emu::FieldDef *f = emu::cellField(Engine->profile(), table, 1, field);
                const QString value = in.value(f && f->isString ? QStringLiteral("ValueOfFieldString") : QStringLiteral("ValueOfFieldInteger")).toString();
                writes << QStringLiteral("%1.%2=%3").arg(table).arg(field).arg(value);
            }
        return writes;
    }
    // Mark is the log's current length. Taking it just before an action makes WritesSince return
    // only the writes that action made.
    int Mark() const { return int(Engine->callLog().size()); }

    TButtonsWindow Buttons;
};

// Maps a link type to its parameter page. RNDIS, and any value outside the three named ones, reach
// the RNDIS page.
std::unique_ptr<TfmNetParams> MakeLinkPage(TNetLink Link)
{
    switch (Link) {
    case TNetLink::Ethernet:
        return std::make_unique<TfmEthernetParams>();
    case TNetLink::WiFi:
        return std::make_unique<TfmWiFiParams>();
    case TNetLink::RNDIS:
        break;
    }
    return std::make_unique<TfmRNDISParams>();
}

// Each list row leads Next to its own parameter page. Only the third row sets the controller's
// RNDIS mark.
TEST_F(NetworkPages, LinkChoiceLeadsToItsPageAndMarksRNDIS)
{
    TfmSelectNetType page;
    const struct {
        int Row;
        const char *Next;
        bool RNDIS;
    } cases[] = {{0, PageClass::EthernetParams, false}, {1, PageClass::WiFiParams, false}, {2, PageClass::RNDISParams, true}};
    for (const auto &c : cases) {
        // Shown runs again on every pass, and the selection must be back at row 0 before the new
        // row is chosen.
        page.Shown();
        EXPECT_EQ(page.lbNetType->currentRow(), 0);
        page.lbNetType->setCurrentRow(c.Row);
        page.Next();
        EXPECT_EQ(Controller().NextPageClass, QLatin1String(c.Next));
        EXPECT_EQ(Controller().IsRNDIS, c.RNDIS);
    }
}

TEST_F(NetworkPages, LinkPagesWriteTheirCellsInOrder)
{
    struct Case {
        const char *Name;
        TNetLink Link;
        bool DHCP;
        QString IP, Mask, Gateway, DNS, Port;
        QStringList Writes;
        const char *NextPage; // null: the page stays
        const char *Message;
    };
    // In these expectations 16.1 is 1 for a static address and 0 for DHCP. The Ethernet and RNDIS
    // pages split the address into octets: IP in 16.3–16.6, gateway in 16.7–16.10, mask in
    // 16.11–16.14. The WiFi page writes the SSID and password, then whole dotted strings in
    // 22.2–22.5, and ends with 21.4. Only RNDIS writes 21.9=1.
    const Case cases[] = {
        {"ethernet, static", TNetLink::Ethernet, false, "192.168.0.50", "255.255.255.0", "192.168.0.1", "8.8.4.4", "7779",
         {"21.3=1", "21.6=0", "16.1=1", "16.3=192", "16.4=168", "16.5=0", "16.6=50", "16.7=192", "16.8=168", "16.9=0",
          "16.10=1", "16.11=255", "16.12=255", "16.13=255", "16.14=0", "21.4=7779", "21.9=0"},
         PageClass::CheckEthernet, "Настройки Ethernet успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""},
        // With DHCP the address fields are not looked at, even when they hold no address.
        {"ethernet, dhcp", TNetLink::Ethernet, true, "junk", "", "", "", "7780",
         {"21.3=1", "21.6=0", "16.1=0", "21.4=7780", "21.9=0"}, PageClass::CheckEthernet,
         "Настройки Ethernet успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""},
        {"rndis", TNetLink::RNDIS, false, " 10.0.0.2 ", "255.0.0.0", "10.0.0.1", "", "7781",
         {"21.3=1", "21.6=0", "16.1=1", "16.3=10", "16.4=0", "16.5=0", "16.6=2", "16.7=10", "16.8=0", "16.9=0", "16.10=1",
          "16.11=255", "16.12=0", "16.13=0", "16.14=0", "21.4=7781", "21.9=1"},
         PageClass::CheckRNDIS, "Настройки RNDIS успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""},
        {"wifi, static", TNetLink::WiFi, false, "192.168.1.20", "255.255.255.0", "192.168.1.1", "", "7782",
         {"21.3=1", "21.6=1", "21.7=Склад", "21.8=pass-1", "22.1=1", "22.2=192.168.1.20", "22.3=255.255.255.0",
          "22.4=192.168.1.1", "22.5=", "21.9=0", "21.4=7782"},
         nullptr, "Настройки WiFi успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""},
        {"wifi, dhcp", TNetLink::WiFi, true, "", "", "", "", "7783",
         {"21.3=1", "21.6=1", "21.7=Склад", "21.8=pass-1", "22.1=0", "21.9=0", "21.4=7783"}, nullptr,
         "Настройки WiFi успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto page = MakeLinkPage(c.Link);
        page->Shown();
        // The page's own class is stored first. A page that does not move on leaves that name in
        // place, which is how the WiFi cases, with no next page, are checked.
        Controller().NextPageClass = page->ClassName();
        // IP and port are cleared so that only this case's Next can fill them.
        Controller().IP.clear();
        Controller().TCPPort = 0;
        // Pages without a DHCP box keep their default. The RNDIS case expects static writes, since
        // its DHCP value is false.
        if (page->chkDHCP)
            page->chkDHCP->setChecked(c.DHCP);
        // The address field is editable exactly when DHCP is off.
        EXPECT_EQ(page->edtIP->isEnabled(), !c.DHCP);
        // Pages with an SSID field get a fixed network name and password. The WiFi cases expect
        // these as 21.7 and 21.8.
        if (page->edtSSID) {
            page->edtSSID->setText(QStringLiteral("Склад"));
            page->edtPassword->setText(QStringLiteral("pass-1"));
        }
        page->edtIP->setText(c.IP);
        page->edtMask->setText(c.Mask);
        page->edtGateway->setText(c.Gateway);
        page->edtDNS->setText(c.DNS);
        page->edtPort->setText(c.Port);
        const int mark = Mark();
        Messages.clear();
        page->Next();
        EXPECT_EQ(WritesSince(mark), c.Writes);
        EXPECT_EQ(Controller().NextPageClass, c.NextPage ? QString::fromLatin1(c.NextPage) : page->ClassName());
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Messages[0].Text, QString::fromUtf8(c.Message));
        if (c.Link != TNetLink::WiFi && !c.DHCP) {
            EXPECT_EQ(Controller().IP, c.IP.trimmed());
            EXPECT_EQ(Controller().TCPPort, c.Port.toInt());
        } else {
            EXPECT_TRUE(Controller().IP.isEmpty());
        }
        // Shown again, the page reads back what it wrote.
        page->Shown();
        EXPECT_EQ(page->edtPort->text(), c.Port);
        if (!c.DHCP) {
            EXPECT_EQ(page->edtIP->text(), c.IP.trimmed());
        }
        if (page->chkDHCP) {
            EXPECT_EQ(page->chkDHCP->isChecked(), c.DHCP);
        }
    }
}

TEST_F(NetworkPages, AWrongAddressOrPortStopsBeforeAnyWrite)
{
    struct Case {
        TNetLink Link;
        // A pointer to member selects which edit gets the bad text. This lets one table cover
        // every field on every page type.
        QLineEdit *TfmNetParams::*Field;
        QString Text;
        QString Error;
    };
    // Port errors are matched only on this fragment. The values 70000, 0 and an empty field are
    // all rejected.
    const QString conversion = QStringLiteral("не является допустимым целым значением");
    const Case cases[] = {
        {TNetLink::Ethernet, &TfmNetParams::edtIP, "300.1.1.1", "Неверный адрес в поле \"IP адрес\": \"300.1.1.1\""},
        {TNetLink::RNDIS, &TfmNetParams::edtMask, "1.2.3", "Неверный адрес в поле \"Маска\": \"1.2.3\""},
        {TNetLink::Ethernet, &TfmNetParams::edtGateway, "", "Неверный адрес в поле \"Шлюз\": \"\""},
        {TNetLink::WiFi, &TfmNetParams::edtGateway, "1.2.3.4.5", "Неверный адрес в поле \"Шлюз\": \"1.2.3.4.5\""},
        {TNetLink::WiFi, &TfmNetParams::edtDNS, "8.8..8", "Неверный адрес в поле \"DNS\": \"8.8..8\""},
        {TNetLink::Ethernet, &TfmNetParams::edtPort, "70000", conversion},
        {TNetLink::RNDIS, &TfmNetParams::edtPort, "0", conversion},
        {TNetLink::WiFi, &TfmNetParams::edtPort, "", conversion},
    };
    for (const Case &c : cases) {
        auto page = MakeLinkPage(c.Link);
        SCOPED_TRACE(page->ClassName().toStdString() + " '" + c.Text.toStdString() + "'");
        page->Shown();
        if (page->chkDHCP)
            page->chkDHCP->setChecked(false);
        // Every field first gets a valid value, so the field under test is the only thing wrong.
        page->edtIP->setText(QStringLiteral("192.168.0.50"));
        page->edtMask->setText(QStringLiteral("255.255.255.0"));
        page->edtGateway->setText(QStringLiteral("192.168.0.1"));
        page->edtDNS->setText(QStringLiteral("8.8.8.8"));
        page->edtPort->setText(QStringLiteral("7778"));
        ((*page).*c.Field)->setText(c.Text);
        const int mark = Mark();
        // Next must throw EError. Reaching ADD_FAILURE means the page accepted the input.
        try {
            page->Next();
            ADD_FAILURE() << "no error";
        } catch (const EError &e) {
            EXPECT_TRUE(e.Message().contains(c.Error)) << e.Message().toStdString();
        }
        // No WriteTable may follow the mark. Validation has to finish before the first cell is
        // written, not stop partway through.
        EXPECT_TRUE(WritesSince(mark).isEmpty()) << WritesSince(mark).join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(NetworkPages, TheWiFiPasswordNeverComesBackIntoTheForm)
{
    const QString secret = QStringLiteral("Qw3rty-secret");
    // The password is put straight into cell 21.8, so the page can only learn of it by reading the
    // register.
    SetCell(21, 8, secret);
    SetCell(21, 7, QStringLiteral("Склад"));
    TfmWiFiParams page;
    page.Shown();
    EXPECT_EQ(page.edtPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(page.edtPassword->text().isEmpty());
    // WiFiPasswordSet reports a stored password even though the field itself stays empty.
    EXPECT_TRUE(page.WiFiPasswordSet());
    EXPECT_FALSE(page.edtPassword->placeholderText().isEmpty()) << "the field says that a password is set";
    EXPECT_EQ(page.edtSSID->text(), QStringLiteral("Склад"));
    // Checks every line edit's text and placeholder, every label and every message shown so far.
    // The secret must appear in none of them.
    const auto shownNowhere = [&] {
        for (const QLineEdit *e : page.findChildren<QLineEdit *>())
            EXPECT_FALSE(e->text().contains(secret) || e->placeholderText().contains(secret)) << e->objectName().toStdString();
        for (const QLabel *l : page.findChildren<QLabel *>())
            EXPECT_FALSE(l->text().contains(secret));
        for (const TShownMessage &m : Messages)
            EXPECT_FALSE(m.Text.contains(secret));
    };
    shownNowhere();

    // Next with the field left empty keeps the password the register has.
    int mark = Mark();
    // An empty password field on Next writes nothing to 21.8, so the stored secret survives.
    page.Next();
    EXPECT_FALSE(WritesSince(mark).join(QLatin1Char(' ')).contains(QStringLiteral("21.8=")));
    EXPECT_EQ(Cell(21, 8), secret);
    shownNowhere();

    // A new password is written as typed, and the field is empty again.
    page.edtPassword->setText(QStringLiteral("новый пароль 2"));
    mark = Mark();
    // A typed password is written as it stands, then the field is cleared and the page still
    // reports a password as set.
    page.Next();
    EXPECT_TRUE(WritesSince(mark).contains(QStringLiteral("21.8=новый пароль 2")));
    EXPECT_EQ(Cell(21, 8), QStringLiteral("новый пароль 2"));
    EXPECT_TRUE(page.edtPassword->text().isEmpty());
    EXPECT_TRUE(page.WiFiPasswordSet());
}

// A port of Address that nothing listens on (taken from the system, then let go).
quint16 FreePortOn(const QString &Address)
{
    // Port 0 asks the system for any free port. The server closes when probe goes out of scope,
    // which leaves the port unused. A failed listen returns 0.
    QTcpServer probe;
    if (!probe.listen(QHostAddress(Address), 0))
        return 0;
    return probe.serverPort();
}

// Fixture for the link check page. The check starts from Shown, so the DHCP limit has to be set
// before that call.
class LinkCheck : public NetworkPages {
protected:
    // The check page, its DHCP wait shortened; shown as the wizard shows it.
    std::unique_ptr<TfmCheckLAN> ShowCheck(int DhcpLimitMs = 60000)
    {
        auto page = std::make_unique<TfmCheckEthernet>();
        // The limit is set on the page's task before Shown, so the wait that Shown starts uses
        // DhcpLimitMs.
        page->Task().SetDhcpWait(DhcpLimitMs, 5);
        page->Shown();
        return page;
    }
    // The check counts as finished when the task has stopped, "Повторить" is enabled and all four
    // wizard buttons are back on.
    bool Finished(TfmCheckLAN &Page) { return WaitUntil([&] { return !Page.Running() && Page.btnRepeat->isEnabled() && Buttons.AllEnabled(); }); }
};

TEST_F(LinkCheck, ARegisterThatNeverGetsAnAddressEndsTheWaitWithItsLastState)
{
    TWatchdog watchdog("DHCP wait");
    // 16.1=0 asks for DHCP and 16.2 is given 3. With a 300 ms limit, the status line ends with
    // that last value, 3.
    SetCell(16, 1, 0);
    SetCell(16, 2, 3);
    auto page = ShowCheck(300);
    ASSERT_TRUE(Finished(*page));
    EXPECT_EQ(page->lblStatus->text(), QStringLiteral("Не удается получить IP по DHCP 3"));
    EXPECT_FALSE(page->Task().GetState().Succeeded());
    EXPECT_FALSE(page->btnStop->isEnabled());
}

TEST_F(LinkCheck, StopAndLeavingDuringTheDhcpWaitReturnAtOnce)
{
    enum class How { StopButton, CloseWindow, DestroyPage };
    for (How how : {How::StopButton, How::CloseWindow, How::DestroyPage}) {
        SCOPED_TRACE(int(how));
        // Each pass has its own watchdog, so one way of stopping that hangs fails alone.
        TWatchdog watchdog("stop during the DHCP wait", std::chrono::seconds(20));
        SetCell(16, 1, 0);
        SetCell(16, 2, 0);
        bool completed = false;
        auto page = ShowCheck();
        // Wraps the task's existing completion callback. The flag is set, then the captured
        // original still runs, so the page's own handling is kept.
        page->Task().SetOnCompleted([&, done = page->Task().GetOnCompleted()](TWorkThread &t) {
            completed = true;
            done(t);
        });
        // The action waits until the DHCP-wait message shows, so the stop arrives during the wait
        // and not before it.
        ASSERT_TRUE(WaitUntil([&] { return page->lblStatus->text() == QStringLiteral("Ожидание получения IP адреса..."); }));
        // While the check runs, only "Остановить" is live.
        EXPECT_TRUE(Buttons.AllDisabled());
        EXPECT_FALSE(page->btnRepeat->isEnabled());
        EXPECT_TRUE(page->btnStop->isEnabled());
        switch (how) {
        case How::StopButton:
            QTest::mouseClick(page->btnStop, Qt::LeftButton);
            break;
        case How::CloseWindow:
            page->CloseEvent();
            break;
        case How::DestroyPage:
            page.reset();
            break;
        }
        // Once the page is destroyed, pending events are processed and the completion must not
        // fire. Buttons is reset because the destroyed page left every button disabled, and the
        // next pass expects them all on.
        if (!page) {
            QCoreApplication::processEvents();
            EXPECT_FALSE(completed) << "nothing reaches a page that is gone";
            Buttons = TButtonsWindow();
            continue;
        }
        // After a stop or close the task is no longer started and its state is marked cancelled by
        // the user. The completion callback arrives later, which the WaitUntil below waits for.
        const TTaskState &s = page->Task().GetState();
        EXPECT_FALSE(page->Task().GetStarted());
        EXPECT_EQ(s.GetText(), QStringLiteral("Операция отменена"));
        EXPECT_TRUE(s.UserCancelled());
        ASSERT_TRUE(WaitUntil([&] { return completed; }));
        EXPECT_TRUE(Buttons.AllEnabled()) << "every button comes back after a stop";
    }
}

TEST_F(LinkCheck, TheRNDISCheckConnectsToTheAddressEnteredNotToTheTables)
{
    TWatchdog watchdog("RNDIS check");
    EmulatorProcess::Options o;
    o.tcp = true;
    EmulatorProcess emulator(o);
    QString error;
    ASSERT_TRUE(emulator.start(&error)) << error.toStdString();
    // The tables name another loopback address and port, where nothing listens.
    SetCell(16, 1, 1);
    SetOctets(3, {127, 0, 0, 9});
    SetCell(21, 4, FreePortOn(QStringLiteral("127.0.0.9")));
    Controller().IsRNDIS = true;
    Controller().IP = QStringLiteral("127.0.0.1");
    Controller().TCPPort = emulator.tcpPort();
    auto page = std::make_unique<TfmCheckRNDIS>();
    page->Shown();
    ASSERT_TRUE(Finished(*page));
    EXPECT_EQ(page->lblStatus->text(),
              QStringLiteral("Связь успешно установлена: 127.0.0.1:%1\nНажмите \"Далее\"").arg(emulator.tcpPort()));
    EXPECT_EQ(page->pbProgress->value(), 100);
    page->Next();
    EXPECT_EQ(Controller().NextPageClass, QLatin1String(PageClass::OFDExchangeState));
}

// Nothing listens on the chosen port. The status names the address and port, ends with a hint to
// check the network settings, and Next stays enabled.
TEST_F(LinkCheck, NoRegisterOnTheAddressEndsWithTheConnectionErrorAndNextStaysLive)
{
    TWatchdog watchdog("check without a register");
    const quint16 port = FreePortOn(QStringLiteral("127.0.0.1"));
    SetCell(16, 1, 1);
    SetOctets(3, {127, 0, 0, 1});
    SetCell(21, 4, port);
    auto page = ShowCheck();
    ASSERT_TRUE(Finished(*page));
    const QString text = page->lblStatus->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Ошибка подключения к : 127.0.0.1:%1, ").arg(port))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" \nПроверьте настройки сети"))) << text.toStdString();
    EXPECT_TRUE(Buttons.Next_);
    // "Повторить" runs it again, with the same outcome.
    QTest::mouseClick(page->btnRepeat, Qt::LeftButton);
    EXPECT_FALSE(Buttons.Next_);
    ASSERT_TRUE(Finished(*page));
    EXPECT_EQ(page->lblStatus->text(), text);
}

// Registering the emulated register leaves documents in the OFD queue. The page first shows how
// many are unsent. After confirmation, "Обновить" asks again, ending with FNGetInfoExchangeStatus,
// and reports all sent.
TEST_F(NetworkPages, TheExchangePageCountsWhatIsUnsent)
{
    int rc = -1;
    ASSERT_TRUE(Engine->transact([&](emu::Store &s) { rc = emu::fn::makeRegistered(s, Engine->profile()); }));
    ASSERT_EQ(rc, 0);
    int unsent = 0;
    Engine->transact([&](emu::Store &s) { unsent = int(emu::fn::ofdQueue(s).unsent); });
    ASSERT_GT(unsent, 0);
    TfmOFDExchangeState page;
    page.Shown();
    EXPECT_EQ(page.lblStatus->text(), QStringLiteral("Кол-во неотправленных документов в ОФД: %1\nПроверьте настройки соединения с Интернет").arg(unsent));
    // Confirming up to the last document number clears the queue, which the all-sent text below
    // relies on.
    Engine->transact([&](emu::Store &s) { emu::fn::confirmByOfd(s, emu::fn::lastDocumentNumber(s)); });
    QTest::mouseClick(page.btnUpdate, Qt::LeftButton);
    EXPECT_EQ(page.lblStatus->text(), QStringLiteral("Все документы успешно отправлены в ОФД\nНажмите \"Далее\""));
    EXPECT_EQ(CalledMethods().constLast(), QStringLiteral("FNGetInfoExchangeStatus"));
    page.Next();
    EXPECT_EQ(Controller().NextPageClass, QLatin1String(PageClass::FinalMessage));
}

} // namespace
