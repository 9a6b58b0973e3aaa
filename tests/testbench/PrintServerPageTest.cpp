// Page "Сервер печати" against ser2net on loopback: connecting to the server, taking and
// releasing a port there as a user and as the administrator, and the driver object's life.
#include "driver/core/ResultCodes.h"
#include "driver/transports/PrintServer.h"
#include "driver/transports/Transport.h"
#include "testbench/pages/peripherals/fmuPrintServer.h"
#include "testbench/shell/untPageKit.h"
#include "tests/support/PortServerProcess.h"
#include "tests/testbench/PageOnRegister.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

namespace {

class PrintServerPage : public PageOnRegister {
protected:
    void SetUp() override
    {
        // The register set-up comes first. Then the port server must start and the transport must
        // be pointed at its base port; a failure stops the test.
        PageOnRegister::SetUp();
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        ASSERT_TRUE(zelmar::printserver::setBasePort(server.basePort()));
    }

    // Returns the driver's result code after the click, so tests can check an action in one line.
    // A missing button is recorded as a failure, and the last result code is returned.
    static int Click(TfmPrintServer &page, const char *name)
    {
        auto *b = page.findChild<QPushButton *>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        if (b)
            b->click();
        return Driver()->ResultCode();
    }

    // Another program's driver object on port 1 of the server.
    static std::unique_ptr<TZelmar> OtherUser()
    {
        // A separate driver object on the same loopback server and port 1 as the page, so its
        // locks compete with the page's.
        auto d = std::make_unique<TZelmar>();
        d->SetConnectionType(zelmar::kConnectionRemoteSerial1);
        d->SetComputerName(QStringLiteral("127.0.0.1"));
        d->SetComNumber(1);
        return d;
    }

    // The server lets a port go a moment after its user's connection ends.
    static int LockSoon(const std::function<int()> &lock)
    {
        QElapsedTimer timer;
        timer.start();
        int rc = lock();
        // Retries every 50 ms while the port is busy, for at most 20 s; any other code is returned
        // at once.
        while (rc == zelmar::kPortBusy && timer.elapsed() < 20000) {
            QThread::msleep(50);
            rc = lock();
        }
        return rc;
    }

    PortServerProcess server{1};
};

TEST_F(PrintServerPage, APortOfTheServerIsTakenAndReleasedFromThePage)
{
    TfmPrintServer page;
    page.edtComputerName->setText(QStringLiteral("127.0.0.1"));
    SelectItemByCode(page.cbComNumber, 1);
    ASSERT_EQ(Click(page, "btnServerConnect"), 0) << Driver()->ResultCodeDescription().toStdString();
    ASSERT_EQ(Click(page, "btnLockPort"), 0) << Driver()->ResultCodeDescription().toStdString();
    EXPECT_EQ(Driver()->ComNumber(), 1);

    auto other = OtherUser();
    // The page holds the port, so the other user is refused.
    EXPECT_EQ(other->LockPort(), zelmar::kPortBusy);
    EXPECT_EQ(Click(page, "btnUnlockPort"), 0);
    EXPECT_EQ(LockSoon([&] { return other->LockPort(); }), 0);

    // The administrator's release frees the port the other user took, so the page can lock it.
    EXPECT_EQ(Click(page, "btnAdminUnlockPort"), 0); // takes it from the other user
    EXPECT_EQ(LockSoon([&] { return Click(page, "btnLockPort"); }), 0);
    EXPECT_EQ(Click(page, "btnAdminUnlockPorts"), 0);
    EXPECT_EQ(LockSoon([&] { return other->LockPort(); }), 0);
    EXPECT_EQ(Click(page, "btnServerDisconnect"), 0);
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(PrintServerPage, ThePageShowsTheDriversServerAndPortAndLetsTheObjectGo)
{
    TfmPrintServer page;
    page.edtComputerName->setText(QStringLiteral("typed"));
    FreeDriver();
    // The driver object is freed just before this call.
    page.UpdatePage(); // no object: the fields stay as they are
    EXPECT_EQ(page.edtComputerName->text(), QStringLiteral("typed"));

    Click(page, "btnCreateDriver");
    ASSERT_TRUE(DriverExists());
    Driver()->SetComputerName(QStringLiteral("printhost"));
    Driver()->SetComNumber(5);
    page.UpdatePage();
    EXPECT_EQ(page.edtComputerName->text(), QStringLiteral("printhost"));
    // The page reads the name and port back from the driver; port 5 is shown as COM5 in a list of
    // 256 entries.
    EXPECT_EQ(page.cbComNumber->currentText(), QStringLiteral("COM5"));
    EXPECT_EQ(page.cbComNumber->count(), 256);

    auto *free = page.findChild<QPushButton *>(QStringLiteral("btnFreeDriver"));
    ASSERT_NE(free, nullptr);
    free->click();
    EXPECT_FALSE(DriverExists());
}

} // namespace
