// The pass "Настройка связи с ОФД" through the wizard's window against register-emulator: the
// wizard reaches the register over a pseudo-terminal, writes its network settings, the register
// restarts (as the user is asked to) and comes back on its new address, the link check finds it
// there over TCP, and the exchange check watches the stand-in OFD take its waiting documents.
#include "RegistrationFixture.h"

#include "emulator/engine/FiscalStorage.h"
#include "tests/support/EmulatorProcess.h"
#include "wizard/network/NetAddress.h"
#include "wizard/network/fmuCheckLAN.h"
#include "wizard/network/fmuNetParams.h"
#include "wizard/network/fmuOFDExchangeState.h"
#include "wizard/network/fmuSelectNetType.h"
#include "wizard/registration/fmuOFDParams.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QStandardPaths>
#include <QThread>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>

using namespace wizard;
using namespace wizard::PageClass;

namespace {

// Codes passed to the driver's SetConnectionType and SetBaudRate. OpenOn picks between the two
// connection codes by its OverTCP flag, and the baud code goes only with the serial one.
constexpr int kConnectionSerial = 0;
constexpr int kConnectionTCP = 6;
constexpr int kBaud115200 = 6;

// Lets the system pick a port by listening on port 0 at the given address, then reads the number
// back. The probe server is destroyed on return, which releases the port for whoever binds it
// next. Returns 0 if listening on that address fails.
quint16 FreePortOn(const QString &Address)
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress(Address), 0))
        return 0;
    return probe.serverPort();
}

// SetUp prepares the register's state with the in-process engine, then leaves it to the emulator
// process. Each test starts that process with StartRegister, opens the window with OpenOn and
// walks the pages with NextTo.
class NetworkPass : public RegistrationWizard {
protected:
    void SetUp() override
    {
        RegistrationWizard::SetUp();
        // Chosen before the state is written, so the same number goes into the register's cells
        // here and, in the first test, to the OFD emulator process that later listens on it.
        OfdPort = FreePortOn(QStringLiteral("127.0.0.1"));
        // A registered register whose documents wait for an OFD that is not there yet.
        MakeRegistered();
        // rc starts nonzero so the check below fails if the transaction never runs the lambda. The
        // two writes are OR-ed so that either one failing leaves rc nonzero.
        int rc = -1;
        ASSERT_TRUE(Engine->transact([&](emu::Store &s) {
            rc = emu::writeCell(s, Engine->profile(), 19, 1, 1, QStringLiteral("127.0.0.1"));
            rc |= emu::writeCell(s, Engine->profile(), 19, 1, 2, OfdPort);
            // Kept because the engine is released below. The pages' unsent counts are compared
            // with this number, and it must be above zero for the exchange check to have anything
            // to watch.
            Unsent = int(emu::fn::ofdQueue(s).unsent);
        }));
        ASSERT_EQ(rc, 0);
        ASSERT_GT(Unsent, 0);
        // From here on the register lives in register-emulator alone.
        Engine.reset();
        // Records every message box. When the text asks for a restart, it also restarts the
        // emulator, so the pass can go on unattended. The previous hook is kept so TearDown can
        // put it back.
        FOldBoxHook = SetMessageBoxHook([this](TMessageKind Kind, const QString &Title, const QString &Text) {
            Messages.push_back({Kind, Title, Text});
            // The user restarts the register and waits for it before pressing OK.
            // (Or presses OK at once, and the wizard waits for the register.)
            if (Text.contains(QStringLiteral("Перезагрузите устройство")) && Register) {
                // Register is null until StartRegister runs, so the condition above checks it.
                // Restarts counts each restart the hook performs, and the tests compare it with
                // the number of restarts they expect.
                ASSERT_TRUE(Register->restart());
                ++Restarts;
                // WaitForRestart picks which emulator output line to wait for: "restarted" when
                // the user waits for the register before pressing OK, "restarting" when the wizard
                // is left to do the waiting.
                ASSERT_TRUE(Register->waitForLine(WaitForRestart ? QStringLiteral("restarted") : QStringLiteral("restarting"), Restarts))
                    << Register->output().toStdString();
            }
        });
    }
    void TearDown() override
    {
        // The window and its driver go first, while the message hook and the base fixture they may
        // use are still in place.
        Window.reset();
        SetMessageBoxHook(FOldBoxHook);
        RegistrationWizard::TearDown();
    }

    // Starts the emulator with both a serial line and a TCP server on the state prepared in SetUp.
    // Extra arguments are appended after the restart-time ones.
    void StartRegister(const QStringList &Extra = {})
    {
        EmulatorProcess::Options o;
        o.serial = true;
        o.tcp = true;
        o.stateFile = StateFile;
        o.extraArguments = QStringList{QStringLiteral("--restart-time"), QStringLiteral("300")} + Extra;
        Register = std::make_unique<EmulatorProcess>(o);
        QString error;
        ASSERT_TRUE(Register->start(&error)) << error.toStdString();
    }

    // The window with the wizard's driver object on the register's serial line, or over TCP.
    void OpenOn(bool OverTCP)
    {
        // Read out of Register here and copied into the lambda, so the factory holds plain values
        // and not the process object.
        const int com = Register->comNumber();
        const quint16 port = Register->tcpPort();
        TWizardOptions options;
        options.DriverFactory = [OverTCP, com, port] {
            auto d = std::make_unique<TZelmar>();
            if (OverTCP) {
                d->SetConnectionType(kConnectionTCP);
                d->SetComputerName(QStringLiteral("127.0.0.1"));
                d->SetUseIPAddress(false);
                d->SetTCPPort(port);
            } else {
                d->SetConnectionType(kConnectionSerial);
                d->SetComNumber(com);
                d->SetBaudRate(kBaud115200);
            }
            d->SetProtocolType(0);
            d->SetTimeout(1000);
            return d;
        };
        Window = std::make_unique<TfmMain>(options);
        // An empty port list, and announcement port 0 (any free port), keep the search pages off
        // the machine's real serial ports and off a fixed UDP port.
        Page<TfmSearchDevice>(SearchDevice)->SetPortSource([] { return QList<TSystemPortInfo>(); });
        Page<TfmTCPParams>(TCPParams)->SetAnnouncementPort(0);
        Window->show();
    }

    // From the start through the OFD settings (as the register has them) to the link choice.
    void ToLinkChoice(int Link)
    {
        StartWork(TWorkType::OFDSetting);
        NextTo(OFDParams);
        auto *ofd = Page<TfmOFDParams>(OFDParams);
        // These fields must show the OFD address and port written into the register in SetUp, read
        // back from it.
        EXPECT_EQ(ofd->edtOFDServer->text(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(ofd->edtOFDPort->text(), QString::number(OfdPort));
        // The fields the register did not supply are filled in with test values before moving on
        // to the link choice.
        ofd->edtOFDName->setText(QStringLiteral("ООО \"ОФД\""));
        ofd->edtOFDUrl->setText(QStringLiteral("ofd.example.ru"));
        ofd->edtINNOFD->setText(QStringLiteral("7707083893"));
        ofd->edtSenderEmail->setText(QStringLiteral("kkt@example.ru"));
        NextTo(SelectNetType);
        // The row picks the link type. The tests use 0 before the Ethernet page, 1 before the
        // Wi-Fi page and 2 before the RNDIS page.
        Page<TfmSelectNetType>(SelectNetType)->lbNetType->setCurrentRow(Link);
    }

    // Waits for the link check to end; its status text.
    QString CheckOutcome(const char *Page)
    {
        // this-> is needed because the parameter named Page hides the fixture's Page template.
        auto *check = this->Page<TfmCheckLAN>(Page);
        // The check is over only when it has stopped running and Next is enabled. A timeout is
        // only an EXPECT here, so the status text is still returned for the caller to compare.
        EXPECT_TRUE(WaitUntil([&] { return !check->Running() && Window->btnNext->isEnabled(); }));
        Snapshot();
        return check->lblStatus->text();
    }

    int UnsentShown()
    {
        // Takes the digits after "ОФД: " up to a line break. A status of "...ОФД: 5\n..." gives 5.
        // A text with no such line, such as the all-sent message, gives 0.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("ОФД: (\\d+)\n")).match(
            Page<TfmOFDExchangeState>(OFDExchangeState)->lblStatus->text());
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }

    quint16 OfdPort = 0;
    int Unsent = 0;
    int Restarts = 0;
    // Read by the message hook when a restart is asked for. The DHCP test clears it.
    bool WaitForRestart = true;
    std::unique_ptr<EmulatorProcess> Register;

private:
    TMessageBoxHook FOldBoxHook;
};

TEST_F(NetworkPass, EthernetWithAStaticAddressRunsToItsEndAndTheOfdTakesTheDocuments)
{
    TWatchdog watchdog("the OFD set-up pass", std::chrono::seconds(120));
    StartRegister();
    OpenOn(false);
    ToLinkChoice(0);
    NextTo(EthernetParams);
    auto *ethernet = Page<TfmEthernetParams>(EthernetParams);
    ethernet->chkDHCP->setChecked(false);
    const quint16 port = FreePortOn(QStringLiteral("127.0.0.2"));
    ethernet->edtIP->setText(QStringLiteral("127.0.0.2"));
    ethernet->edtMask->setText(QStringLiteral("255.0.0.0"));
    ethernet->edtGateway->setText(QStringLiteral("127.0.0.1"));
    ethernet->edtPort->setText(QString::number(port));
    NextTo(CheckEthernet);
    // Writing the Ethernet settings asked for exactly one restart, which the hook carried out.
    EXPECT_EQ(Restarts, 1);
    // After the restart, the emulator serves TCP on the static address entered on the page.
    EXPECT_EQ(Register->tcpAddress(), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(CheckOutcome(CheckEthernet), QStringLiteral("Связь успешно установлена: 127.0.0.2:%1\nНажмите \"Далее\"").arg(port));
    EXPECT_TRUE(Window->btnPrev->isEnabled());
    EXPECT_TRUE(Window->btnHome->isEnabled());

    // The register kept what the page wrote.
    TZelmar &d = WizardDriver();
    // Read back through the wizard's own driver. It is disconnected before the next page so the
    // page can open its own connection.
    EXPECT_EQ(ReadTableInteger(d, 16, 1, 1), 1);
    EXPECT_EQ(ReadAddressCells(d, 16, 3), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(ReadTableInteger(d, 21, 1, 4), port);
    EXPECT_EQ(ReadTableInteger(d, 21, 1, 3), 1);
    d.Disconnect();

    NextTo(OFDExchangeState);
    // No OFD process is running yet, so the page must still show every document counted in SetUp.
    EXPECT_EQ(UnsentShown(), Unsent) << "nothing has reached the OFD yet";
    EmulatorProcess::Options ofdOptions;
    // The OFD emulator listens on OfdPort, the port SetUp wrote into the register, so the register
    // can reach it there.
    ofdOptions.extraArguments = {QStringLiteral("--ofd"), QString::number(OfdPort)};
    EmulatorProcess ofd(ofdOptions);
    QString error;
    ASSERT_TRUE(ofd.start(&error)) << error.toStdString();
    auto *exchange = Page<TfmOFDExchangeState>(OFDExchangeState);
    int last = Unsent;
    // Each round presses Update and compares the shown count with the previous round's, so any
    // rise is reported. The loop ends on the all-sent text, or fails after 60000 ms.
    ASSERT_TRUE(WaitUntil([&] {
        QTest::mouseClick(exchange->btnUpdate, Qt::LeftButton);
        const int now = UnsentShown();
        EXPECT_LE(now, last) << "the count only falls";
        last = now;
        QThread::msleep(100);
        return exchange->lblStatus->text() == QStringLiteral("Все документы успешно отправлены в ОФД\nНажмите \"Далее\"");
    }, 60000));
    Snapshot();
    NextTo(FinalMessage);
    NextTo(ConnectDevice);
}

TEST_F(NetworkPass, EthernetByDhcpFindsTheObtainedAddressAndAnUnreachableOfdIsSaidPlainly)
{
    TWatchdog watchdog("the DHCP pass", std::chrono::seconds(120));
    StartRegister({QStringLiteral("--dhcp-address"), QStringLiteral("127.0.0.3")});
    WaitForRestart = false; // the check waits for the address itself
    OpenOn(false);
    ToLinkChoice(0);
    NextTo(EthernetParams);
    auto *ethernet = Page<TfmEthernetParams>(EthernetParams);
    ethernet->chkDHCP->setChecked(true);
    // The port is probed on the address the emulator was told to obtain by DHCP, because that is
    // where the check must find it.
    const quint16 port = FreePortOn(QStringLiteral("127.0.0.3"));
    ethernet->edtPort->setText(QString::number(port));
    NextTo(CheckEthernet);
    EXPECT_EQ(CheckOutcome(CheckEthernet), QStringLiteral("Связь успешно установлена: 127.0.0.3:%1\nНажмите \"Далее\"").arg(port));
    NextTo(OFDExchangeState);
    // With no OFD process started in this test, the page shows the full count from SetUp, both on
    // entry and again after Update.
    const QString unsent = QStringLiteral("Кол-во неотправленных документов в ОФД: %1\nПроверьте настройки соединения с Интернет").arg(Unsent);
    auto *exchange = Page<TfmOFDExchangeState>(OFDExchangeState);
    EXPECT_EQ(exchange->lblStatus->text(), unsent);
    QTest::mouseClick(exchange->btnUpdate, Qt::LeftButton);
    EXPECT_EQ(exchange->lblStatus->text(), unsent);
    NextTo(FinalMessage);
}

TEST_F(NetworkPass, RNDISOverTCPIsCheckedOnTheAddressEntered)
{
    TWatchdog watchdog("the RNDIS pass", std::chrono::seconds(120));
    StartRegister();
    OpenOn(true);
    ToLinkChoice(2);
    NextTo(RNDISParams);
    auto *rndis = Page<TfmRNDISParams>(RNDISParams);
    // The same static address as the Ethernet test, entered on the RNDIS page while the wizard's
    // driver talks over TCP.
    const quint16 port = FreePortOn(QStringLiteral("127.0.0.2"));
    rndis->edtIP->setText(QStringLiteral("127.0.0.2"));
    rndis->edtMask->setText(QStringLiteral("255.0.0.0"));
    rndis->edtGateway->setText(QStringLiteral("127.0.0.1"));
    rndis->edtPort->setText(QString::number(port));
    NextTo(CheckRNDIS);
    // After the write and restart, the emulator serves TCP on the address entered, and the check
    // must report a link on that address.
    EXPECT_EQ(Register->tcpAddress(), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(CheckOutcome(CheckRNDIS), QStringLiteral("Связь успешно установлена: 127.0.0.2:%1\nНажмите \"Далее\"").arg(port));
}

TEST_F(NetworkPass, TheWiFiPageStaysAfterWritingAndThePasswordIsInNoFile)
{
    TWatchdog watchdog("the WiFi page", std::chrono::seconds(120));
    StartRegister();
    OpenOn(false);
    ToLinkChoice(1);
    NextTo(WiFiParams);
    auto *wifi = Page<TfmWiFiParams>(WiFiParams);
    const QString secret = QStringLiteral("Pa55-for-the-shop");
    wifi->edtSSID->setText(QStringLiteral("Shop"));
    wifi->edtPassword->setText(secret);
    wifi->chkDHCP->setChecked(true);
    wifi->edtPort->setText(QString::number(FreePortOn(QStringLiteral("127.0.0.1"))));
    // Next writes the Wi-Fi settings; the wizard stays on this same page instead of moving on,
    // with one restart carried out.
    NextTo(WiFiParams);
    EXPECT_EQ(Restarts, 1);
    // After writing, the password field is empty, while WiFiPasswordSet reports that the register
    // now holds one.
    EXPECT_TRUE(wifi->edtPassword->text().isEmpty());
    EXPECT_TRUE(wifi->WiFiPasswordSet());
    // The window is closed and the emulator stopped first, so that everything they write is
    // already on disk or in the output before it is searched.
    Window.reset();
    Register->stop();
    for (const TShownMessage &m : Messages)
        EXPECT_FALSE(m.Text.contains(secret));
    EXPECT_FALSE(Register->output().contains(secret));
    EXPECT_FALSE(Register->errors().contains(secret));
    // The settings the programs keep (the driver's own among them) do not hold it.
    const QStringList roots = {QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                               QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)};
    // Walks every file under the user's generic config and data locations, subfolders included,
    // and looks for the password's UTF-8 bytes.
    for (const QString &root : roots) {
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (file.endsWith(QStringLiteral(".sqlite")) || file.contains(QStringLiteral(".sqlite-")))
                continue; // the register's own memory holds it, as a register does
            QFile f(file);
            // A file that cannot be opened fails the test, because it could not be checked.
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
            EXPECT_FALSE(f.readAll().contains(secret.toUtf8())) << file.toStdString();
        }
    }
}

} // namespace
