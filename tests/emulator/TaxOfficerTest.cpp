// The tax officer's commands on the register: closed shifts in the fiscal memory and the
// reports over their range, fiscalisation and its parameters, and the lock a wrong tax officer's
// password sets until the right one comes.
#include "emulator/engine/FiscalMemory.h"
#include "emulator/engine/ModelParams.h"
#include "tests/emulator/ReceiptOnRegister.h"

namespace {

constexpr int kTaxOfficer = 0; // the model's default tax officer's password
constexpr int kNoData = 0x34;

class TaxOfficerCommands : public ReceiptOnRegister {
protected:
    // Closes a shift on the given day with one sale and one return of a sale.
    void CloseShiftWith(const QDate &day, double sale, double saleReturn)
    {
        SetClock(QDateTime(day, QTime(18, 0)));
        driver->SetPassword(kCashier);
        ASSERT_EQ(Item(&TZelmar::Sale, sale, 1), 0);
        Pay({sale});
        ASSERT_EQ(driver->CloseCheck(), 0);
        ASSERT_EQ(Item(&TZelmar::ReturnSale, saleReturn, 1), 0);
        Pay({saleReturn});
        ASSERT_EQ(driver->CloseCheck(), 0);
        driver->SetPassword(kSysAdminPassword);
        ASSERT_EQ(driver->PrintReportWithCleaning(), 0);
    }
    void WithTaxOfficerLock()
    {
        ASSERT_TRUE(engine->transact([](emu::Store &s) { s.setValue(QStringLiteral("param.40"), true); }));
    }
    // What the register's status reports, asked by the administrator on a link of their own.
    bool Locked()
    {
        auto admin = makeDriver();
        admin->SetPassword(kSysAdminPassword);
        EXPECT_EQ(admin->GetECRStatus(), 0);
        return admin->IsBlockedByWrongTaxPassword();
    }
};

TEST_F(TaxOfficerCommands, ClosedShiftsAreReportedByNumberAndByDate)
{
    CloseShiftWith(QDate(2024, 5, 14), 100, 10);
    CloseShiftWith(QDate(2024, 5, 15), 200, 0.5);
    CloseShiftWith(QDate(2024, 5, 17), 50, 5);
    driver->SetPassword(kTaxOfficer);

    ASSERT_EQ(driver->GetRangeDatesAndSessions(), 0);
    EXPECT_EQ(driver->FirstSessionNumber(), 1);
    EXPECT_EQ(driver->LastSessionNumber(), 3);
    EXPECT_EQ(emu::fromTDateTime(driver->FirstSessionDate()).date(), QDate(2024, 5, 14));
    EXPECT_EQ(emu::fromTDateTime(driver->LastSessionDate()).date(), QDate(2024, 5, 17));

    driver->SetFirstSessionNumber(2);
    driver->SetLastSessionNumber(9);
    ASSERT_EQ(driver->GetShortReportInSessionRange(), 0);
    EXPECT_EQ(driver->FirstSessionNumber(), 2);
    EXPECT_EQ(driver->LastSessionNumber(), 3);
    EXPECT_EQ(driver->Summ1(), rub(250));
    EXPECT_EQ(driver->Summ2(), 0);
    EXPECT_EQ(driver->Summ3(), rub(5.5));
    EXPECT_EQ(driver->Summ4(), 0);

    driver->SetFirstSessionDate(emu::toTDateTime(QDateTime(QDate(2024, 5, 14), QTime(0, 0))));
    driver->SetLastSessionDate(emu::toTDateTime(QDateTime(QDate(2024, 5, 16), QTime(0, 0))));
    ASSERT_EQ(driver->GetShortReportInDatesRange(), 0);
    EXPECT_EQ(driver->LastSessionNumber(), 2);
    EXPECT_EQ(driver->Summ1(), rub(300));

    // The long report prints every shift, the short one only the total.
    for (bool full : {false, true}) {
        const qint64 tape = TapeEnd();
        driver->SetReportType(full);
        driver->SetFirstSessionNumber(1);
        driver->SetLastSessionNumber(3);
        ASSERT_EQ(driver->FiscalReportForSessionRange(), 0);
        const QString printed = Tape(tape);
        EXPECT_TRUE(printed.contains(QStringLiteral("ФИСКАЛЬНЫЙ ОТЧЕТ")));
        EXPECT_EQ(printed.contains(QStringLiteral("СМЕНА 2")), full) << printed.toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("350.00"))) << printed.toStdString();
    }

    driver->SetFirstSessionNumber(7);
    driver->SetLastSessionNumber(9);
    EXPECT_EQ(driver->GetShortReportInSessionRange(), kNoData);
}

TEST_F(TaxOfficerCommands, FiscalisationRecordsItsParametersAndTheNewPassword)
{
    CloseShiftWith(QDate(2024, 5, 14), 10, 1);
    driver->SetPassword(kTaxOfficer);
    driver->SetNewPasswordTI(4321);
    driver->SetRNM(QStringLiteral("0000000001012345"));
    driver->SetINN(QStringLiteral("7701234567"));
    const qint64 tape = TapeEnd();
    ASSERT_EQ(driver->Fiscalization(), 0);
    EXPECT_EQ(driver->RegistrationNumber(), 1);
    EXPECT_EQ(driver->FreeRegistration(), emu::fm::kFiscalizationsAllowed - 1);
    EXPECT_EQ(driver->SessionNumber(), 1);
    EXPECT_EQ(driver->EnteredTaxPassword(), 4321);
    EXPECT_TRUE(Tape(tape).contains(QStringLiteral("ФИСКАЛИЗАЦИЯ")));
    driver->SetPassword(kSysAdminPassword);
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->RegistrationNumber(), 1);
    EXPECT_EQ(driver->INN(), QStringLiteral("7701234567"));

    // The old password is no longer the tax officer's.
    driver->SetPassword(kTaxOfficer);
    driver->SetRegistrationNumber(1);
    EXPECT_EQ(driver->GetFiscalizationParameters(), emu::fm::kResultWrongPassword);
    driver->SetPassword(4321);
    ASSERT_EQ(driver->GetFiscalizationParameters(), 0);
    EXPECT_EQ(driver->NewPasswordTI(), 4321);
    EXPECT_EQ(driver->RNM(), QStringLiteral("0000000001012345"));
    EXPECT_EQ(driver->INN(), QStringLiteral("7701234567"));
    ASSERT_EQ(driver->ReadEKLZActivizationParams(), 0);
    EXPECT_EQ(driver->SessionNumber(), 1);
    EXPECT_EQ(driver->EKLZNumber().size(), 10);
    driver->SetRegistrationNumber(2);
    EXPECT_EQ(driver->GetFiscalizationParameters(), kNoData);

    // A taxpayer number that is not digits is refused and nothing is recorded.
    driver->SetPassword(4321);
    driver->SetINN(QStringLiteral("77O1"));
    EXPECT_EQ(driver->Fiscalization(), 0x33);
    driver->SetPassword(kSysAdminPassword);
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->RegistrationNumber(), 1);
}

TEST_F(TaxOfficerCommands, AWrongPasswordLocksTheRegisterUntilTheRightOne)
{
    WithTaxOfficerLock();
    driver->SetPassword(kCashier);
    ASSERT_EQ(Item(&TZelmar::Sale, 1, 1), 0);
    Pay({1});
    ASSERT_EQ(driver->CloseCheck(), 0);

    driver->SetPassword(1234);
    EXPECT_EQ(driver->PrintOperationalTaxReport(), emu::fm::kResultWrongPassword);
    EXPECT_TRUE(Locked());
    driver->SetPassword(kCashier);
    EXPECT_EQ(Item(&TZelmar::Sale, 1, 1), emu::fm::kResultLocked);
    driver->SetStringForPrinting(QStringLiteral("строка"));
    EXPECT_EQ(driver->PrintString(), emu::fm::kResultLocked);

    // The right password lifts the lock even when its command has nothing to answer.
    driver->SetPassword(kTaxOfficer);
    EXPECT_EQ(driver->GetRangeDatesAndSessions(), kNoData);
    EXPECT_FALSE(Locked());
    driver->SetPassword(kCashier);
    EXPECT_EQ(driver->PrintString(), 0);
}

TEST_F(TaxOfficerCommands, WithoutTheLockAWrongPasswordIsOnlyRefused)
{
    driver->SetPassword(1234);
    EXPECT_EQ(driver->PrintOperationalTaxReport(), emu::fm::kResultWrongPassword);
    EXPECT_FALSE(Locked());
    driver->SetStringForPrinting(QStringLiteral("строка"));
    EXPECT_EQ(driver->PrintString(), 0);
}

} // namespace
