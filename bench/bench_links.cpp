// Round trips of GetShortECRStatus to register-emulator over loopback TCP and over a
// pseudo-terminal at 115200 bit/s. The emulator is started here (TARVEL_REGISTER_EMULATOR or
// next to this program).
#include "driver/core/TZelmar.h"
#include "driver/transports/Transport.h"
#include "tests/support/EmulatorProcess.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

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

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
