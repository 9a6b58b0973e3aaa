// Round trips to the built-in virtual register, in this process, against their goals of
// 100 000 calls a second each.
#include "bench/GoalReporter.h"
#include "driver/core/TZelmar.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct Register {
    QTemporaryDir dir;
    TZelmar driver;
    Register()
    {
        driver.SetConnectionType(zelmar::kConnectionBuiltIn);
        driver.SetEmulatorStateFile(dir.path() + QStringLiteral("/bench.sqlite"));
        driver.SetPassword(30);
        // The register's state is opened (made, the first time) before the clock starts.
        driver.Connect();
    }
};

void GetShortECRStatus(benchmark::State &state)
{
    Register reg;
    for (auto _ : state) {
        if (reg.driver.GetShortECRStatus() != 0)
            state.SkipWithError("GetShortECRStatus failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GetShortECRStatus)->Unit(benchmark::kMicrosecond);

void WriteTable(benchmark::State &state)
{
    Register reg;
    reg.driver.SetTableNumber(17);
    reg.driver.SetRowNumber(1);
    reg.driver.SetFieldNumber(66);
    int zone = 1;
    for (auto _ : state) {
        reg.driver.SetValueOfFieldInteger(zone);
        zone = zone % 11 + 1;
        if (reg.driver.WriteTable() != 0)
            state.SkipWithError("WriteTable failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(WriteTable)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter({{"GetShortECRStatus", 10e-6, "100 000 calls/s"}, {"WriteTable", 10e-6, "100 000 calls/s"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
