// Receipts per second: open a receipt, register 10 items, close it with cash. Once through the
// built-in virtual register in this process, once to register-emulator over loopback TCP (the
// emulator is started here: TARVEL_REGISTER_EMULATOR or next to this program). Both registers
// are registered first; their shifts open with the first receipt. The TCP figure's baseline is
// the same frames replayed on a raw loopback socket in this process.
#include "bench/GoalReporter.h"
#include "bench/RawExchanges.h"
#include "driver/core/TZelmar.h"
#include "emulator/engine/Engine.h"
#include "driver/transports/Transport.h"
#include "emulator/engine/FiscalStorage.h"
#include "tests/support/EmulatorProcess.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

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

// A call's result; its frames go to Frames when given.
bool Done(TZelmar &d, int result, std::vector<rawbench::Exchange> *frames)
{
    if (frames)
        frames->push_back({QByteArray::fromHex(d.ECRInput().toLatin1()), QByteArray::fromHex(d.ECROutput().toLatin1())});
    return result == 0;
}

bool Receipt(TZelmar &d, std::vector<rawbench::Exchange> *frames = nullptr)
{
    d.SetCheckType(0);
    if (!Done(d, d.OpenCheck(), frames))
        return false;
    for (int i = 1; i <= kItemsPerReceipt; ++i) {
        d.SetPrice(1000000 + i * 100); // 100.01 .. 100.10
        d.SetQuantity(1.5);
        d.SetDepartment(i % 16 + 1);
        d.SetTax1(i % 4 + 1);
        d.SetStringForPrinting(QStringLiteral("Товар %1").arg(i));
        if (!Done(d, d.Sale(), frames))
            return false;
    }
    d.SetSumm1(20000000); // 2000.00 in cash
    d.SetStringForPrinting(QString());
    return Done(d, d.CloseCheck(), frames);
}

void PrepareForReceipts(TZelmar &d)
{
    d.SetPassword(kCashierPassword);
    d.SetQuantity(1);
    d.SetUseWareCode(false);
    d.SetTax2(0);
    d.SetTax3(0);
    d.SetTax4(0);
    d.SetDiscountOnCheck(0);
}

void Receipts(benchmark::State &state, TZelmar &d)
{
    PrepareForReceipts(d);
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

// A registered register-emulator of its own, on loopback TCP.
class TcpRegister {
public:
    TcpRegister()
    {
        EmulatorProcess::Options o;
        o.tcp = true;
        o.stateFile = m_dir.path() + QStringLiteral("/bench-tcp.sqlite");
        MakeRegistered(o.stateFile);
        m_emulator = std::make_unique<EmulatorProcess>(o);
        if (!m_emulator->start(&m_error))
            m_emulator.reset();
    }
    // Null with Error() when the emulator did not start.
    std::unique_ptr<TZelmar> Connect() const
    {
        if (!m_emulator)
            return nullptr;
        auto driver = std::make_unique<TZelmar>();
        driver->SetConnectionType(zelmar::kConnectionTcp);
        driver->SetIPAddress(QStringLiteral("127.0.0.1"));
        driver->SetUseIPAddress(true);
        driver->SetTCPPort(m_emulator->tcpPort());
        driver->SetTimeout(5000);
        return driver;
    }
    QString Error() const { return m_error; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<EmulatorProcess> m_emulator;
    QString m_error;
};

void ReceiptsOverTcp(benchmark::State &state)
{
    const TcpRegister reg;
    const std::unique_ptr<TZelmar> driver = reg.Connect();
    if (!driver) {
        state.SkipWithError(qPrintable(reg.Error()));
        return;
    }
    Receipts(state, *driver);
    driver->Disconnect();
}
BENCHMARK(ReceiptsOverTcp)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frames of one receipt as a register exchanged them over TCP (its second receipt: the first
// one opened the shift as well). Empty when the register did not take them.
const std::vector<rawbench::Exchange> &ReceiptFrames()
{
    static const std::vector<rawbench::Exchange> frames = [] {
        std::vector<rawbench::Exchange> recorded;
        const TcpRegister reg;
        const std::unique_ptr<TZelmar> driver = reg.Connect();
        if (!driver)
            return recorded;
        PrepareForReceipts(*driver);
        if (!Receipt(*driver) || !Receipt(*driver, &recorded))
            recorded.clear();
        driver->Disconnect();
        return recorded;
    }();
    return frames;
}

// The same frames on a raw loopback connection, answered by a thread of this process.
void RawTcpReceiptReplay(benchmark::State &state)
{
    const std::vector<rawbench::Exchange> &frames = ReceiptFrames();
    rawbench::Pair pair = rawbench::Pair::Tcp();
    if (frames.empty() || !pair.Ok()) {
        state.SkipWithError(frames.empty() ? "no receipt was recorded" : "no loopback connection");
        return;
    }
    std::thread responder = rawbench::Responder(pair.Far(), frames);
    QByteArray answer;
    for (auto _ : state) {
        if (!rawbench::Replay(pair.Near(), frames, &answer)) {
            state.SkipWithError("the replay broke");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    pair.ShutNear();
    responder.join();
}
BENCHMARK(RawTcpReceiptReplay)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter({{"ReceiptsInProcess", 200e-6, "5 000 receipts/s"}},
                          {{"ReceiptsOverTcp", "RawTcpReceiptReplay", 1.3},
                           // What the link adds to the work: the same receipts exchanged raw plus
                           // the same receipts to a register in this process.
                           {"ReceiptsOverTcp", "RawTcpReceiptReplay", 1.3, "ReceiptsInProcess"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
