// What the register tells about itself in its fiscal storage table, its factory serial number
// written once, and its clock set by date and time.
#include "driver/core/ResultCodes.h"
#include "emulator/engine/Clock.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/StatusState.h"
#include "emulator/engine/Tables.h"
#include "emulator/store/Store.h"
#include "tests/support/VirtualRegister.h"

#include <cmath>

namespace {

class RegisterIdentity : public VirtualRegisterTest {
protected:
    // Reads one field of row 1 in table 18 as text. Field 1 holds the register serial and field 4
    // the storage serial, as the tests below compare them.
    QString Cell(int Field)
    {
        driver->SetTableNumber(18);
        driver->SetRowNumber(1);
        driver->SetFieldNumber(Field);
        EXPECT_EQ(driver->ReadTable(), 0);
        return driver->ValueOfFieldString();
    }
    QString StorageSerial()
    {
        EXPECT_EQ(driver->FNGetSerial(), 0);
        return driver->SerialNumber();
    }
    QString RegisterSerial()
    {
        EXPECT_EQ(driver->ReadSerialNumber(), 0);
        return driver->SerialNumber();
    }
};

TEST_F(RegisterIdentity, TheTableNamesTheRegisterAndItsStorage)
{
    // A fresh register.
    EXPECT_FALSE(Cell(1).isEmpty());
    EXPECT_EQ(Cell(1), RegisterSerial());
    EXPECT_EQ(Cell(4), StorageSerial());
    // A new storage.
    QString archive, serial, error;
    // The new storage's serial comes back through the out parameter, and the table must follow it.
    ASSERT_TRUE(engine->replaceFiscalStorage(&archive, &serial, &error)) << error.toStdString();
    EXPECT_EQ(Cell(4), serial);
    EXPECT_EQ(Cell(4), StorageSerial());
}

TEST_F(RegisterIdentity, AStateMadeBeforeGetsItsCellsFilledWhenOpened)
{
    // Blanking both cells stands in for a state file made before they were filled.
    ASSERT_TRUE(engine->transact([&](emu::Store &s) {
        emu::writeCell(s, engine->profile(), 18, 1, 1, QString());
        emu::writeCell(s, engine->profile(), 18, 1, 4, QString());
    }));
    // The driver is dropped before the engine it uses, so no open engine remains on the file.
    driver.reset();
    engine.reset();
    // A second process opening the file is one more engine on it.
    emu::Engine other(stateFile, QString());
    ASSERT_TRUE(other.isOpen());
    QString registerSerial, storageSerial;
    ASSERT_TRUE(other.transact([&](emu::Store &s) {
        registerSerial = emu::readCell(s, other.profile(), 18, 1, 1).toString();
        storageSerial = emu::readCell(s, other.profile(), 18, 1, 4).toString();
    }));
    // A blank register serial is filled with this default when the file is opened again.
    EXPECT_EQ(registerSerial, QStringLiteral("0000000000014027"));
    EXPECT_FALSE(storageSerial.isEmpty());
}

TEST_F(RegisterIdentity, TheFactorySerialIsWrittenOnce)
{
    // A serial of all zeros counts as not yet written, so the next SetSerialNumber may set it.
    ASSERT_TRUE(engine->transact([](emu::Store &s) { s.setValue(emu::key::serialNumber, QStringLiteral("0000000000")); }));
    struct {
        const char *serial;
        int result;
    } refused[] = {{"", 0x33}, {"0000", 0x33}, {"12a4", 0x33}, {"123456789012345678901", 0x33}};
    for (const auto &c : refused) {
        driver->SetSerialNumber(QString::fromLatin1(c.serial));
        EXPECT_EQ(driver->SetSerialNumber(), c.result) << c.serial;
    }
    driver->SetSerialNumber(QStringLiteral("00000012345"));
    ASSERT_EQ(driver->SetSerialNumber(), 0);
    EXPECT_EQ(RegisterSerial(), QStringLiteral("00000012345"));
    EXPECT_EQ(Cell(1), QStringLiteral("00000012345"));
    driver->SetSerialNumber(QStringLiteral("777"));
    // Once a real serial is stored, any further write is refused with 0x73 and the stored serial
    // stays.
    EXPECT_EQ(driver->SetSerialNumber(), 0x73);
    EXPECT_EQ(RegisterSerial(), QStringLiteral("00000012345"));
}

TEST_F(RegisterIdentity, DateTakesTwoCommandsAndTimeOne)
{
    const QDate day(2031, 7, 14);
    const double date = emu::toTDateTime(QDateTime(day, QTime(0, 0)));
    // ConfirmDate needs a date named by SetDate first, and the same one.
    driver->SetDate(date);
    // ConfirmDate before any SetDate command fails with 0xC0; confirming a different date than the
    // one set fails with 0x7C.
    EXPECT_EQ(driver->ConfirmDate(), 0xC0);
    ASSERT_EQ(driver->SetDate(), 0);
    driver->SetDate(date + 1);
    EXPECT_EQ(driver->ConfirmDate(), 0x7C);
    driver->SetDate(date);
    ASSERT_EQ(driver->ConfirmDate(), 0);
    // The date part is the TDateTime zero day, so only the time of day is sent.
    driver->SetTime(emu::toTDateTime(QDateTime(QDate(1899, 12, 30), QTime(13, 45, 10))));
    ASSERT_EQ(driver->SetTime(), 0);
    ASSERT_EQ(driver->GetECRStatus(), 0);
    // The status keeps the date and time of day apart; their sum is one TDateTime.
    const QDateTime now = emu::fromTDateTime(driver->Date() + driver->Time());
    EXPECT_EQ(now.date(), day);
    // The clock keeps running, so a second below and up to the next minute are allowed.
    EXPECT_GE(now.time(), QTime(13, 45, 9));
    EXPECT_LT(now.time(), QTime(13, 46, 0));
}

} // namespace
