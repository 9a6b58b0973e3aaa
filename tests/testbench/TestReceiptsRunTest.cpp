// Generated test receipts against the virtual register: a multi-shift run leaves exactly the
// documents, Z reports and totals it should; runs end (stops between items and between busy
// tries, a bound on busy answers); cycles and draws stay in their ranges.
#include "driver/transports/Transport.h"
#include "emulator/engine/Engine.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/Registers.h"
#include "emulator/store/Store.h"
#include "testbench/pages/receipts/untTestReceipts.h"
#include "tests/common/Watchdog.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace fn = emu::fn;

namespace {

class TestReceiptsRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.path() + QStringLiteral("/register.sqlite");
        engine = emu::Engine::shared(file);
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { fn::makeRegistered(s, engine->profile()); }));
        driver.SetConnectionType(zelmar::kConnectionBuiltIn);
        driver.SetEmulatorStateFile(file);
        driver.SetPassword(30);
    }

    TRunHooks Hooks()
    {
        // Waits move a clock of the test's own: the run's bounds pass with no real waiting.
        return {[this] { ++eventRounds; if (onEvents) onEvents(); },
                [this](int Ms) {
                    ++waits;
                    waitedMs.push_back(Ms);
                    clockMs += Ms;
                    if (onWait)
                        onWait();
                },
                [this] { ++progressCalls; }, [this] { return clockMs; }};
    }

    std::vector<fn::Document> Documents()
    {
        std::vector<fn::Document> docs;
        engine->transact([&](emu::Store &s) {
            for (quint32 n = 1; n <= fn::lastDocumentNumber(s); ++n)
                docs.push_back(*fn::document(s, n));
        });
        return docs;
    }

    qint64 Register(emu::RegisterKind kind, int n)
    {
        qint64 v = 0;
        engine->transact([&](emu::Store &s) { v = emu::registerValue(s, kind, n); });
        return v;
    }

    int Mode()
    {
        EXPECT_EQ(driver.GetShortECRStatus(), 0);
        return driver.ECRMode();
    }

    QTemporaryDir dir;
    std::shared_ptr<emu::Engine> engine;
    TDriver driver;
    int eventRounds = 0, waits = 0, progressCalls = 0;
    qint64 clockMs = 0;
    std::vector<int> waitedMs;
    std::function<void()> onEvents, onWait;
};

TEST_F(TestReceiptsRun, SeveralShiftsLeaveExactlyTheirDocumentsReportsAndTotals)
{
    TTestReceiptParams p;
    p.ReceiptCount = 4;
    p.OperationCount = 3;
    p.Price = 123456; // 12.3456: the register takes whole kopecks, 12.35
    p.Quantity = 2;
    p.CloseDay = true;
    p.DayCount = 3;
    p.ReceiptTypeApplyType = TApplyType::Cycle;
    p.ReceiptType = 2; // приход, возврат прихода, приход, возврат прихода
    p.PaymentApplyType = TApplyType::Cycle;
    p.PaymentType = 3; // Summ1, Summ2, Summ3, Summ1
    TTestReceiptRunner run(driver, Hooks());
    run.Run(p);

    EXPECT_EQ(run.State().DayCount, 3);
    EXPECT_EQ(run.State().RecCount, 12);
    EXPECT_EQ(progressCalls, 12);
    EXPECT_EQ(eventRounds, 36) << "the interface ran after every item";
    EXPECT_EQ(Mode(), 4) << "the last shift closed";

    // The registration, then per shift: its opening (by the first receipt), four receipts and
    // the closing report.
    const std::vector<fn::Document> docs = Documents();
    ASSERT_EQ(docs.size(), 1u + 3 * 6);
    std::vector<int> types;
    for (const fn::Document &d : docs)
        types.push_back(d.type);
    std::vector<int> expected = {fn::kDocRegistration};
    for (int shift = 0; shift < 3; ++shift)
        expected.insert(expected.end(), {fn::kDocOpenShift, fn::kDocReceipt, fn::kDocReceipt, fn::kDocReceipt,
                                         fn::kDocReceipt, fn::kDocCloseShift});
    EXPECT_EQ(types, expected);
    const qint64 receiptTotal = 3 * 2 * 123500; // three items of 12.35 x 2
    for (const fn::Document &d : docs)
        if (d.type == fn::kDocReceipt) {
            EXPECT_EQ(d.fields.value(fn::field::amount).toLongLong(), receiptTotal) << d.number;
            const int numberInShift = d.fields.value(fn::field::receiptNumber).toInt();
            EXPECT_EQ(d.fields.value(fn::field::operationType).toInt(), numberInShift % 2 ? 1 : 2) << d.number;
        }

    // Totals reconcile: the returns paid the sales back; the grand totals hold all three shifts.
    EXPECT_EQ(Register(emu::RegisterKind::Cash, 225), 6 * receiptTotal) << "sales ever";
    EXPECT_EQ(Register(emu::RegisterKind::Cash, 227), 6 * receiptTotal) << "returns of sales ever";
    EXPECT_EQ(Register(emu::RegisterKind::Cash, 241), 0) << "cash in: receipt 1, cash out: receipt 4";
    EXPECT_EQ(Register(emu::RegisterKind::Operation, 159), 3) << "shift reports";
    EXPECT_EQ(Register(emu::RegisterKind::Operation, 152), 6) << "sale receipts ever";
    EXPECT_EQ(Register(emu::RegisterKind::Cash, 245), 0) << "the shift's totals were cleared";
}

TEST_F(TestReceiptsRun, WithoutClosingTheShiftOneShiftAndNoReport)
{
    TTestReceiptParams p;
    p.ReceiptCount = 2;
    p.DayCount = 5; // no effect without closing the shift
    p.QueryDocuments = true;
    engine->clearCallLog();
    TTestReceiptRunner run(driver, Hooks());
    run.Run(p);
    EXPECT_EQ(run.State().DayCount, 1);
    EXPECT_EQ(run.State().RecCount, 2);
    EXPECT_EQ(Mode(), 2);
    EXPECT_EQ(Register(emu::RegisterKind::Operation, 159), 0);

    // Each receipt's document is looked up, with the exchange status, by the running number
    // (which the shift's opening document puts one behind).
    std::vector<int> lookedUp;
    for (const emu::CallRecord &call : engine->callLog())
        if (call.method == QLatin1String("FNFindDocument"))
            lookedUp.push_back(call.inputs.value(QStringLiteral("DocumentNumber")).toInt());
    EXPECT_EQ(lookedUp, (std::vector<int>{2, 3}));
}

TEST_F(TestReceiptsRun, AStopEndsTheRunWithinOneReceiptAndReleasesThePort)
{
    TTestReceiptParams p;
    p.ReceiptCount = 1000000;
    p.OperationCount = 1000000;
    p.CloseDay = true;
    p.UnlimitedDayCount = true;
    TTestReceiptRunner run(driver, Hooks());
    onEvents = [&] {
        if (eventRounds == 5)
            run.Stop();
    };
    run.Run(p);
    EXPECT_EQ(eventRounds, 5) << "no item after the stop";
    EXPECT_EQ(run.State().RecCount, 0);
    EXPECT_EQ(Mode(), 8) << "the receipt is left open";

    // The port is free again, and the next run cancels the receipt left open.
    TDriver other;
    other.SetConnectionType(zelmar::kConnectionBuiltIn);
    other.SetEmulatorStateFile(dir.path() + QStringLiteral("/register.sqlite"));
    ASSERT_EQ(other.LockPort(), 0);
    other.UnlockPort();
    p.ReceiptCount = 1;
    p.OperationCount = 1;
    p.UnlimitedDayCount = false;
    p.DayCount = 1;
    onEvents = nullptr;
    TTestReceiptRunner again(driver, Hooks());
    again.Run(p);
    EXPECT_EQ(again.State().RecCount, 1);
    EXPECT_EQ(Register(emu::RegisterKind::Operation, 76), 0) << "the left receipt's shift was closed";
    EXPECT_EQ(Register(emu::RegisterKind::Operation, 161), 1) << "one cancelled document";
}

TEST_F(TestReceiptsRun, BusyAnswersAreAskedAgainWithAPauseAndABound)
{
    // The sale is busy twice: it is asked again after a pause each time, and goes through.
    engine->setBusyReceipts(2);
    TTestReceiptRunner run(driver, Hooks());
    run.PrintTestReceipt(1, 0);
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(Mode(), 2) << "the receipt was closed";

    // A register that stays busy ends the run with its code once a minute has passed: the
    // test receipt's sale is asked again, each time after a pause of 50 ms.
    engine->setBusyReceipts(0, 1);
    TTestReceiptRunner stuck(driver, Hooks());
    waits = 0;
    waitedMs.clear();
    try {
        // The bound is counted on the test's clock: a run that waits on another clock, or not
        // at all, would go on for a real minute or for ever.
        Watchdog guard("a run against a register busy for ever", std::chrono::seconds(30));
        stuck.PrintTestReceipt(1, 0);
        FAIL() << "a register busy for ever must end the run";
    } catch (const EDriverCheck &e) {
        EXPECT_EQ(e.ResultCode(), 80);
    }
    EXPECT_EQ(waits, 60000 / 50);
    EXPECT_TRUE(std::all_of(waitedMs.begin(), waitedMs.end(), [](int Ms) { return Ms == 50; }));
    TDriver other;
    other.SetConnectionType(zelmar::kConnectionBuiltIn);
    other.SetEmulatorStateFile(dir.path() + QStringLiteral("/register.sqlite"));
    EXPECT_EQ(other.LockPort(), 0) << "the port was released";
    other.UnlockPort();

    // A stop between two tries ends the run quietly, long before the bound.
    TTestReceiptRunner stopped(driver, Hooks());
    onWait = [&] { stopped.Stop(); };
    waits = 0;
    stopped.PrintTestReceipt(1, 0);
    EXPECT_TRUE(stopped.Stopped());
    EXPECT_EQ(waits, 1);
    engine->setBusyReceipts(0, 0);
}

TEST_F(TestReceiptsRun, ACycleOfDepartmentsUpToZeroEndsTheRunWithAnError)
{
    TTestReceiptParams p;
    p.DepartmentApplyType = TApplyType::Cycle;
    p.Department = 0;
    TTestReceiptRunner run(driver, Hooks());
    EXPECT_THROW(run.Run(p), ETestReceiptError);
    TDriver other;
    other.SetConnectionType(zelmar::kConnectionBuiltIn);
    other.SetEmulatorStateFile(dir.path() + QStringLiteral("/register.sqlite"));
    EXPECT_EQ(other.LockPort(), 0);
    other.UnlockPort();
}

TEST_F(TestReceiptsRun, CyclesAndDraws)
{
    EXPECT_EQ(GetCycleValue(1, 3), 1);
    EXPECT_EQ(GetCycleValue(3, 3), 3);
    EXPECT_EQ(GetCycleValue(4, 3), 1);
    EXPECT_EQ(GetCycleValue(qint64(1) << 40, 7), int(((qint64(1) << 40) - 1) % 7) + 1);
    EXPECT_THROW(GetCycleValue(1, 0), ETestReceiptError);
    EXPECT_THROW(GetCycleValue(1, -1), ETestReceiptError);
    for (auto [type, old] : {std::pair{1, 0}, {2, 2}, {3, 1}, {4, 3}, {0, 0}, {9, 0}})
        EXPECT_EQ(CheckTypeToOldType(type), old) << type;

    // Payments cycled up to type 3 go to Summ1, Summ2, Summ3, Summ1; random receipt types never
    // draw the return of a purchase.
    TTestReceiptParams p;
    p.ReceiptCount = 30;
    p.PaymentApplyType = TApplyType::Cycle;
    p.PaymentType = 3;
    p.ReceiptTypeApplyType = TApplyType::Random;
    driver.SetSumm1(10000000);
    ASSERT_EQ(driver.CashIncome(), 0); // cash for the purchases and returns drawn
    engine->clearCallLog();
    TTestReceiptRunner run(driver, Hooks());
    run.Run(p);
    std::vector<int> paidIn;
    for (const emu::CallRecord &call : engine->callLog()) {
        if (call.method == QLatin1String("OpenCheck")) {
            EXPECT_NE(call.inputs.value(QStringLiteral("CheckType")).toInt(), 3);
        }
        if (call.method != QLatin1String("FNCloseCheckEx") || call.result != 0)
            continue;
        for (int p = 1; p <= 20; ++p)
            if (call.inputs.value(QStringLiteral("Summ%1").arg(p)).toLongLong() != 0)
                paidIn.push_back(p);
    }
    ASSERT_GE(paidIn.size(), 4u);
    EXPECT_EQ(std::vector<int>(paidIn.begin(), paidIn.begin() + 4), (std::vector<int>{1, 2, 3, 1}));
}

TEST_F(TestReceiptsRun, TheSingleTestReceipt)
{
    TTestReceiptRunner run(driver, Hooks());
    engine->clearCallLog();
    run.PrintTestReceipt(2, 0);
    std::map<QString, int> calls;
    for (const emu::CallRecord &call : engine->callLog())
        ++calls[call.method];
    EXPECT_EQ(calls[QStringLiteral("Sale")], 2);
    EXPECT_EQ(calls[QStringLiteral("PrintString")], 0);
    EXPECT_EQ(calls[QStringLiteral("CloseCheck")], 1);
    EXPECT_EQ(Mode(), 2);

    engine->clearCallLog();
    run.PrintTestReceipt(1, 3);
    calls.clear();
    for (const emu::CallRecord &call : engine->callLog())
        ++calls[call.method];
    EXPECT_EQ(calls[QStringLiteral("PrintString")], 3);

    // No sales: there is no receipt to close, and the register says so.
    EXPECT_THROW(run.PrintTestReceipt(0, 5), EDriverCheck);
}

} // namespace
