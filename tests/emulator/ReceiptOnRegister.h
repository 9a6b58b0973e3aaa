/*
 * A test fixture built on VirtualRegisterTest that starts every test on a registered register
 * whose clock reads 14:30 on a fixed day, with cashier 1 as the operator. The read helpers each
 * run one engine transaction on the store, so every read sees the state the driver's last command
 * left. The Item, Adjust and Pay helpers load the driver's properties and then call the chosen
 * TZelmar method through a member pointer. Because driver properties persist between calls, each
 * helper resets every field it touches, so values from an earlier step do not leak into the next
 * one.
 */
#pragma once
// A driver on a registered virtual register whose clock stands at a known time, with helpers to
// make receipts and read the register's counters, archive and paper.

#include "emulator/engine/Clock.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/engine/Registers.h"
#include "emulator/store/Store.h"
#include "tests/support/VirtualRegister.h"

#include <functional>

// Roubles as the driver's Currency.
constexpr qint64 rub(double roubles) { return qint64(roubles * 10000 + (roubles < 0 ? -0.5 : 0.5)); }

class ReceiptOnRegister : public VirtualRegisterTest {
public:
    using VirtualRegisterTest::driver;

    // This password is given to the driver at the end of SetUp, so every test acts as this
    // cashier.
    static constexpr int kCashier = 1; // password 1: cashier 1
    static constexpr int kSysAdminPassword = 30;

    void SetUp() override
    {
        VirtualRegisterTest::SetUp();
        // The clock is set before registering, so registration happens at this known moment.
        SetClock(QDateTime(QDate(2024, 5, 14), QTime(14, 30, 0)));
        int rc = -1;
        // rc starts at -1, so the check below fails if the transaction never runs the lambda.
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { rc = emu::fn::makeRegistered(s, engine->profile()); }));
        ASSERT_EQ(rc, 0);
        driver->SetPassword(kCashier);
    }

    void SetClock(const QDateTime &moment)
    {
        // ASSERT_TRUE in a void helper only returns from the helper, and the test goes on with its
        // failure recorded.
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { emu::setRegisterNow(s, moment); }));
    }

    void MoveClock(qint64 seconds)
    {
        // Reading and writing in one transaction makes the shift relative to the register's
        // current time.
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { emu::setRegisterNow(s, emu::registerNow(s).addSecs(seconds)); }));
    }

    template <class T> T WithStore(const std::function<T(emu::Store &)> &f)
    {
        // The result of transact is ignored, so a failed transaction yields T{}: 0, an empty
        // string or nullopt.
        T value{};
        engine->transact([&](emu::Store &s) { value = f(s); });
        return value;
    }

    qint64 CashReg(int n)
    {
        return WithStore<qint64>([&](emu::Store &s) { return emu::registerValue(s, emu::RegisterKind::Cash, n); });
    }
    qint64 OperationReg(int n)
    {
        return WithStore<qint64>([&](emu::Store &s) { return emu::registerValue(s, emu::RegisterKind::Operation, n); });
    }

    QString Tape(qint64 since = 0)
    {
        // since is a tape item id: pass an earlier TapeEnd() to get only the paper printed after
        // it.
        return WithStore<QString>([&](emu::Store &s) { return emu::tapeText(s, since); });
    }
    qint64 TapeEnd()
    {
        return WithStore<qint64>([&](emu::Store &s) { return emu::lastTapeId(s); });
    }

    int LastDocument()
    {
        // FNGetStatus is queried first so that DocumentNumber holds the storage's last document
        // and not a stale property.
        EXPECT_EQ(driver->FNGetStatus(), 0);
        return driver->DocumentNumber();
    }

    std::optional<emu::fn::Document> Document(int number)
    {
        return WithStore<std::optional<emu::fn::Document>>(
            [&](emu::Store &s) { return emu::fn::document(s, quint32(number)); });
    }

    int EcrMode()
    {
        // The short status is refreshed first, because ECRMode only returns the property that the
        // last status query filled.
        EXPECT_EQ(driver->GetShortECRStatus(), 0);
        return driver->ECRMode();
    }

    // An item of the older receipts: price, quantity, department and one tax group.
    int Item(int (TZelmar::*method)(), double price, double quantity, int department = 1, int tax = 0,
             const QString &name = QStringLiteral("Товар"))
    {
        driver->SetPrice(rub(price));
        driver->SetQuantity(quantity);
        driver->SetDepartment(department);
        // All four tax slots are set on every call, so a group from an earlier item cannot carry
        // over; 0 means no tax group.
        driver->SetTax1(tax);
        driver->SetTax2(0);
        driver->SetTax3(0);
        driver->SetTax4(0);
        driver->SetUseWareCode(false);
        driver->SetStringForPrinting(name);
        // The member pointer selects the operation, for example &TZelmar::Sale, and its result
        // code is returned.
        return (driver.get()->*method)();
    }

    // A discount, charge or their storno of an amount on one tax group.
    int Adjust(int (TZelmar::*method)(), double amount, int tax = 0)
    {
        // The amount goes in Summ1, always on department 1.
        driver->SetSumm1(rub(amount));
        driver->SetDepartment(1);
        driver->SetTax1(tax);
        driver->SetTax2(0);
        driver->SetTax3(0);
        driver->SetTax4(0);
        driver->SetStringForPrinting(QString());
        return (driver.get()->*method)();
    }

    // Payments Summ1..Summ16 (roubles), the rest 0.
    void Pay(std::initializer_list<double> payments)
    {
        const std::function<void(TZelmar &, Currency)> setters[] = {
            &TZelmar::SetSumm1,  &TZelmar::SetSumm2,  &TZelmar::SetSumm3,  &TZelmar::SetSumm4,
            &TZelmar::SetSumm5,  &TZelmar::SetSumm6,  &TZelmar::SetSumm7,  &TZelmar::SetSumm8,
            &TZelmar::SetSumm9,  &TZelmar::SetSumm10, &TZelmar::SetSumm11, &TZelmar::SetSumm12,
            &TZelmar::SetSumm13, &TZelmar::SetSumm14, &TZelmar::SetSumm15, &TZelmar::SetSumm16};
        size_t i = 0;
        // Payments fill Summ1, Summ2 and so on, in order.
        for (double p : payments)
            setters[i++](*driver, rub(p));
        // The remaining sums are zeroed, so payments from an earlier receipt do not count again.
        for (; i < std::size(setters); ++i)
            setters[i](*driver, 0);
        driver->SetTax1(0);
        driver->SetTax2(0);
        driver->SetTax3(0);
        driver->SetTax4(0);
        // The taxes and the whole-receipt discount are cleared, so a close applies only the
        // payments set here.
        driver->SetDiscountOnCheck(0);
        driver->SetStringForPrinting(QString());
    }
};
