// The driver's settings dialog, driven directly (never shown modally).
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "driver/settings/DriverSettings.h"
#include "driver/settings/LogicalDevices.h"
#include "tests/support/FileSizeLimit.h"
#include "driver/transports/Transport.h"
#include "driver/ui/PropertiesDialog.h"
#include "tests/support/EmulatorProcess.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace zelmar;

namespace {

// Each test starts with no logical devices in the driver settings and a driver on the built-in
// connection. The register's state file is kept in the test's own temporary directory.
class PropertiesDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto settings = openDriverSettings();
        settings->remove(QStringLiteral("LogicalDevices"));
        settings->sync();
        driver.SetConnectionType(kConnectionBuiltIn);
        driver.SetEmulatorStateFile(dir.path() + QStringLiteral("/register.sqlite"));
    }

    void TearDown() override
    {
        // The choices saved here must not become the other tests' connection.
        auto settings = openDriverSettings();
        // OK writes the dialog's choices to the shared settings, where any new TZelmar reads them.
        // The Connection group and the logical devices are both removed.
        settings->remove(QStringLiteral("Connection"));
        settings->remove(QStringLiteral("LogicalDevices"));
        settings->sync();
    }

    QTemporaryDir dir;
    TZelmar driver;
};

} // namespace

// The dialog starts from the driver's values, so BaudRate 2 shows as 9600. Choosing TCP enables
// the TCP port and disables the COM list. OK writes every field to the driver, and a TZelmar made
// afterwards starts with them.
TEST_F(PropertiesDialogTest, OkWritesTheChoicesAndKeepsThem)
{
    driver.SetComNumber(3);
    driver.SetBaudRate(2);
    driver.SetPassword(30);
    PropertiesDialog dialog(driver);
    EXPECT_EQ(dialog.cbComNumber->currentText(), QStringLiteral("COM3"));
    EXPECT_EQ(dialog.cbBaudRate->currentText(), QStringLiteral("9600"));
    EXPECT_EQ(dialog.edtPassword->text(), QStringLiteral("30"));

    dialog.cbConnectionType->setCurrentIndex(dialog.cbConnectionType->findData(kConnectionTcp));
    EXPECT_TRUE(dialog.seTCPPort->isEnabled());
    EXPECT_FALSE(dialog.cbComNumber->isEnabled());
    dialog.edtIPAddress->setText(QStringLiteral("10.0.0.5"));
    dialog.seTCPPort->setValue(7000);
    dialog.seTimeout->setValue(2500);
    dialog.edtPassword->setText(QStringLiteral("29"));
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(driver.ConnectionType(), kConnectionTcp);
    EXPECT_EQ(driver.IPAddress(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(driver.TCPPort(), 7000);
    EXPECT_EQ(driver.Timeout(), 2500);
    EXPECT_EQ(driver.Password(), 29);
    TZelmar next; // the next program starts on them
    EXPECT_EQ(next.ConnectionType(), kConnectionTcp);
    EXPECT_EQ(next.TCPPort(), 7000);
    EXPECT_EQ(next.Password(), 29);
}

// Cancel discards the edits. OK with a password that does not parse, "3O" with a letter O, is not
// accepted and shows a message. It leaves every field unchanged, the valid TCP port included.
TEST_F(PropertiesDialogTest, CancelAndABadPasswordChangeNothing)
{
    driver.SetTCPPort(7001);
    driver.SetPassword(30);
    {
        PropertiesDialog dialog(driver);
        dialog.seTCPPort->setValue(9000);
        QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(driver.TCPPort(), 7001);

    PropertiesDialog dialog(driver);
    dialog.seTCPPort->setValue(9000);
    dialog.edtPassword->setText(QStringLiteral("3O"));
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.lblResult->text().isEmpty());
    EXPECT_EQ(driver.TCPPort(), 7001);
    EXPECT_EQ(driver.Password(), 30);
}

// COM 0 and rate 12 have no entry, so both lists select nothing. Apply still succeeds and keeps
// the driver's values instead of writing a list entry.
TEST_F(PropertiesDialogTest, PortAndRateOutOfRangeSelectNothing)
{
    driver.SetComNumber(0);
    driver.SetBaudRate(12);
    PropertiesDialog dialog(driver);
    EXPECT_EQ(dialog.cbComNumber->currentIndex(), -1);
    EXPECT_EQ(dialog.cbBaudRate->currentIndex(), -1);
    ASSERT_TRUE(dialog.apply());
    // Nothing chosen, nothing changed.
    EXPECT_EQ(driver.ComNumber(), 0);
    EXPECT_EQ(driver.BaudRate(), 12);
}

// The check connects with what the dialog shows. The built-in register reports its model name. A
// TCP port with nobody listening gives a negative result, and the label opens with it.
TEST_F(PropertiesDialogTest, TheCheckShowsTheModelFound)
{
    PropertiesDialog dialog(driver);
    QTest::mouseClick(dialog.btnCheck, Qt::LeftButton);
    EXPECT_TRUE(dialog.lblResult->text().contains(QStringLiteral("ТАРВЕЛ-Ф"))) << dialog.lblResult->text().toStdString();

    dialog.cbConnectionType->setCurrentIndex(dialog.cbConnectionType->findData(kConnectionTcp));
    dialog.edtIPAddress->setText(QStringLiteral("127.0.0.1"));
    dialog.chkUseIPAddress->setChecked(true);
    dialog.seTCPPort->setValue(1); // nobody listens there
    EXPECT_LT(dialog.checkConnection(), 0);
    EXPECT_TRUE(dialog.lblResult->text().startsWith(QStringLiteral("(-"))) << dialog.lblResult->text().toStdString();
    // The check does not change the driver.
    EXPECT_EQ(driver.ConnectionType(), kConnectionBuiltIn);
}

// The emulator serves a serial line at 19200. With a 200 search timeout, the search finds it and
// sets the connection type, COM and rate lists. Apply then stores 19200 as BaudRate 3.
TEST_F(PropertiesDialogTest, TheSearchSelectsThePortAndRateFound)
{
    EmulatorProcess::Options o;
    o.serial = true;
    o.baud = 19200;
    EmulatorProcess emulator(o);
    QString error;
    ASSERT_TRUE(emulator.start(&error)) << error.toStdString();

    driver.SetSearchTimeout(200);
    PropertiesDialog dialog(driver);
    ASSERT_EQ(dialog.searchDevice(), 0) << dialog.lblResult->text().toStdString();
    EXPECT_EQ(dialog.cbConnectionType->currentData().toInt(), kConnectionSerial);
    EXPECT_EQ(dialog.cbComNumber->currentData().toInt(), emulator.comNumber());
    EXPECT_EQ(dialog.cbBaudRate->currentText(), QStringLiteral("19200"));
    ASSERT_TRUE(dialog.apply());
    EXPECT_EQ(driver.ComNumber(), emulator.comNumber());
    EXPECT_EQ(driver.BaudRate(), 3);
}

// A logical device stores the dialog's current COM and rate under a name; without a name, none is
// added. Activating it makes it the active device and loads its COM back into the dialog: 5 again
// after the list was moved to its first entry.
TEST_F(PropertiesDialogTest, LogicalDevicesAreAddedActivatedAndDeleted)
{
    PropertiesDialog dialog(driver);
    dialog.cbComNumber->setCurrentIndex(dialog.cbComNumber->findData(5));
    dialog.cbBaudRate->setCurrentIndex(3);
    QTest::mouseClick(dialog.btnAddLD, Qt::LeftButton);
    EXPECT_EQ(dialog.lstLogicalDevices->count(), 0) << "a device needs a name";
    dialog.edtLDName->setText(QStringLiteral("Касса"));
    QTest::mouseClick(dialog.btnAddLD, Qt::LeftButton);
    ASSERT_EQ(dialog.lstLogicalDevices->count(), 1);
    const auto stored = logical_devices::all();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].name, QStringLiteral("Касса"));
    EXPECT_EQ(stored[0].comNumber, 5);
    EXPECT_EQ(stored[0].baudRate, 3);

    dialog.cbComNumber->setCurrentIndex(0);
    dialog.lstLogicalDevices->setCurrentRow(0);
    QTest::mouseClick(dialog.btnActivateLD, Qt::LeftButton);
    EXPECT_EQ(logical_devices::active(), stored[0].number);
    EXPECT_EQ(dialog.cbComNumber->currentData().toInt(), 5);

    dialog.lstLogicalDevices->setCurrentRow(0);
    QTest::mouseClick(dialog.btnDeleteLD, Qt::LeftButton);
    EXPECT_EQ(dialog.lstLogicalDevices->count(), 0);
    EXPECT_TRUE(logical_devices::all().isEmpty());

    // On a full disk the dialog says the change was not written, and none was.
    dialog.edtLDName->setText(QStringLiteral("Склад"));
    {
        // The limit holds only while the click runs and is dropped before the checks, so the
        // settings can be read again to show nothing was stored.
        TFileSizeLimit full;
        QTest::mouseClick(dialog.btnAddLD, Qt::LeftButton);
    }
    EXPECT_EQ(dialog.lblResult->text(), resultCodeText(kFileError));
    EXPECT_EQ(dialog.lstLogicalDevices->count(), 0);
    EXPECT_TRUE(logical_devices::all().isEmpty());
}
