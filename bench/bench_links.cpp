// Round trips of GetShortECRStatus to register-emulator over loopback TCP and over a
// pseudo-terminal at 115200 bit/s. The emulator is started here (TARVEL_REGISTER_EMULATOR or
// next to this program). The TCP call's baseline is a raw ping-pong of the same request and
// answer bytes between two plain descriptors in this process, the pseudo-terminal call's the TCP
// call (the raw pseudo-terminal ping-pong is shown beside it). Since a call over a link does the
// work of the call in this process besides the exchange, the TCP call is also set against the
// raw ping-pong plus the same call to a register in this process: what the link itself adds. The
// run ends with the ratios.
#include "bench/RatioReporter.h"
#include "bench/RawExchanges.h"
#include "driver/core/TZelmar.h"
#include "driver/protocol/Frame.h"
#include "driver/transports/Transport.h"
#include "tests/support/EmulatorProcess.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kRate115200 = 6;

// One emulator for the whole run, serving both links.
EmulatorProcess &Emulator()
{
    static std::unique_ptr<EmulatorProcess> emulator = [] {
        EmulatorProcess::Options o;
        o.tcp = true;
        o.serial = true;
        o.baud = 115200;
        auto e = std::make_unique<EmulatorProcess>(o);
        QString error;
        if (!e->start(&error))
            qFatal("register-emulator: %s", qPrintable(error));
        return e;
    }();
    return *emulator;
}

void RoundTrips(benchmark::State &state, TZelmar &driver)
{
    driver.SetPassword(30);
    if (driver.GetShortECRStatus() != 0) {
        state.SkipWithError(qPrintable(driver.ResultCodeDescription()));
        return;
    }
    for (auto _ : state) {
        if (driver.GetShortECRStatus() != 0) {
            state.SkipWithError(qPrintable(driver.ResultCodeDescription()));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    driver.Disconnect();
}

void GetShortECRStatusOverTcp(benchmark::State &state)
{
    TZelmar driver;
    driver.SetConnectionType(zelmar::kConnectionTcp);
    driver.SetIPAddress(QStringLiteral("127.0.0.1"));
    driver.SetUseIPAddress(true);
    driver.SetTCPPort(Emulator().tcpPort());
    driver.SetTimeout(5000);
    RoundTrips(state, driver);
}
BENCHMARK(GetShortECRStatusOverTcp)->Unit(benchmark::kMicrosecond)->UseRealTime();

void GetShortECRStatusOverSerial115200(benchmark::State &state)
{
    TZelmar driver;
    driver.SetConnectionType(zelmar::kConnectionSerial);
    driver.SetComNumber(Emulator().comNumber());
    driver.SetBaudRate(kRate115200);
    driver.SetTimeout(5000);
    driver.SetMaxCommandSendCount(1);
    driver.SetMaxAnswerReadCount(1);
    RoundTrips(state, driver);
}
BENCHMARK(GetShortECRStatusOverSerial115200)->Unit(benchmark::kMicrosecond)->UseRealTime();

// --- baselines: the same bytes between two plain descriptors, the same work without a link ---

// The same call to a register in this process: the work both ends of a link do for it (the
// driver's and the register's), without the link.
void GetShortECRStatusInProcess(benchmark::State &state)
{
    QTemporaryDir dir;
    TZelmar driver;
    driver.SetConnectionType(zelmar::kConnectionBuiltIn);
    driver.SetEmulatorStateFile(dir.path() + QStringLiteral("/in-process.sqlite"));
    RoundTrips(state, driver);
}
BENCHMARK(GetShortECRStatusInProcess)->Unit(benchmark::kMicrosecond)->UseRealTime();


// The request and answer frames of one GetShortECRStatus, as the register exchanged them.
const std::vector<rawbench::Exchange> &ShortStatusFrames()
{
    static const std::vector<rawbench::Exchange> frames = [] {
        TZelmar driver;
        driver.SetConnectionType(zelmar::kConnectionTcp);
        driver.SetIPAddress(QStringLiteral("127.0.0.1"));
        driver.SetUseIPAddress(true);
        driver.SetTCPPort(Emulator().tcpPort());
        driver.SetTimeout(5000);
        driver.SetPassword(30);
        if (driver.GetShortECRStatus() != 0)
            qFatal("GetShortECRStatus: %s", qPrintable(driver.ResultCodeDescription()));
        std::vector<rawbench::Exchange> e{
            {QByteArray::fromHex(driver.ECRInput().toLatin1()), QByteArray::fromHex(driver.ECROutput().toLatin1())}};
        driver.Disconnect();
        return e;
    }();
    return frames;
}

void PingPong(benchmark::State &state, rawbench::Pair pair)
{
    if (!pair.Ok()) {
        state.SkipWithError("no descriptors for the ping-pong");
        return;
    }
    const std::vector<rawbench::Exchange> &frames = ShortStatusFrames();
    std::thread responder = rawbench::Responder(pair.Far(), frames);
    QByteArray answer;
    for (auto _ : state) {
        if (!rawbench::Replay(pair.Near(), frames, &answer)) {
            state.SkipWithError("the ping-pong broke");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    pair.ShutNear();
    responder.join();
}

void RawTcpPingPong(benchmark::State &state) { PingPong(state, rawbench::Pair::Tcp()); }
BENCHMARK(RawTcpPingPong)->Unit(benchmark::kMicrosecond)->UseRealTime();

void RawPtyPingPong(benchmark::State &state) { PingPong(state, rawbench::Pair::Pty()); }
BENCHMARK(RawPtyPingPong)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::vector<RatioReporter::Ratio>{
        {"GetShortECRStatusOverTcp", "RawTcpPingPong", 1.3},
        // What the link adds to the work: the call against the raw exchange plus the same call
        // without a link.
        {"GetShortECRStatusOverTcp", "RawTcpPingPong", 1.3, "GetShortECRStatusInProcess"},
        {"GetShortECRStatusOverSerial115200", "GetShortECRStatusOverTcp", 1.3},
        {"GetShortECRStatusOverSerial115200", "RawPtyPingPong", 0},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
