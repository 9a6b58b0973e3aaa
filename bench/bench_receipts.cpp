// Receipts per second: open a receipt, register 10 items, close it with cash. Once through the
// built-in virtual register in this process, once to register-emulator over loopback TCP (the
// emulator is started here: TARVEL_REGISTER_EMULATOR or next to this program). Both registers
// are registered first; their shifts open with the first receipt.
#include "GoalReporter.h"
#include "driver/core/TZelmar.h"
#include "emulator/engine/Engine.h"
#include "driver/transports/Transport.h"
#include "emulator/engine/FiscalStorage.h"
#include "tests/support/EmulatorProcess.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kItemsPerReceipt = 10;
constexpr int kCashierPassword = 1;
constexpr int kSysAdminPassword = 30;
// A shift takes receipts for 24 hours; the benchmark closes it now and then all the same, as a
// shop would, so that one shift's counters do not grow without end.
constexpr int kReceiptsPerShift = 5000;

void MakeRegistered(const QString &stateFile)
{
    const auto engine = emu::Engine::shared(stateFile);
    engine->transact([&](emu::Store &s) { emu::fn::makeRegistered(s, engine->profile()); });
}

bool Receipt(TZelmar &d)
{
    d.SetCheckType(0);
    if (d.OpenCheck() != 0)
        return false;
    for (int i = 1; i <= kItemsPerReceipt; ++i) {
        d.SetPrice(1000000 + i * 100); // 100.01 .. 100.10
        d.SetQuantity(1.5);
        d.SetDepartment(i % 16 + 1);
        d.SetTax1(i % 4 + 1);
        d.SetStringForPrinting(QStringLiteral("Товар %1").arg(i));
        if (d.Sale() != 0)
            return false;
    }
    d.SetSumm1(20000000); // 2000.00 in cash
    d.SetStringForPrinting(QString());
    return d.CloseCheck() == 0;
}

void Receipts(benchmark::State &state, TZelmar &d)
{
    d.SetPassword(kCashierPassword);
    d.SetQuantity(1);
    d.SetUseWareCode(false);
    d.SetTax2(0);
    d.SetTax3(0);
    d.SetTax4(0);
    d.SetDiscountOnCheck(0);
    int inShift = 0;
    for (auto _ : state) {
        if (!Receipt(d)) {
            state.SkipWithError(qPrintable(d.ResultCodeDescription()));
            break;
        }
        if (++inShift == kReceiptsPerShift) {
            state.PauseTiming();
            d.SetPassword(kSysAdminPassword);
            d.PrintReportWithCleaning();
            d.SetPassword(kCashierPassword);
            inShift = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["items/s"] = benchmark::Counter(double(state.iterations()) * kItemsPerReceipt, benchmark::Counter::kIsRate);
}

void ReceiptsInProcess(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/bench.sqlite");
    MakeRegistered(file);
    TZelmar driver;
    driver.SetConnectionType(zelmar::kConnectionBuiltIn);
    driver.SetEmulatorStateFile(file);
    Receipts(state, driver);
}
BENCHMARK(ReceiptsInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReceiptsOverTcp(benchmark::State &state)
{
    QTemporaryDir dir;
    EmulatorProcess::Options o;
    o.tcp = true;
    o.stateFile = dir.path() + QStringLiteral("/bench-tcp.sqlite");
    MakeRegistered(o.stateFile);
    EmulatorProcess emulator(o);
    QString error;
    if (!emulator.start(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    TZelmar driver;
    driver.SetConnectionType(zelmar::kConnectionTcp);
    driver.SetIPAddress(QStringLiteral("127.0.0.1"));
    driver.SetUseIPAddress(true);
    driver.SetTCPPort(emulator.tcpPort());
    driver.SetTimeout(5000);
    Receipts(state, driver);
    driver.Disconnect();
}
BENCHMARK(ReceiptsOverTcp)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter({{"ReceiptsInProcess", 200e-6, "5 000 receipts/s"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
