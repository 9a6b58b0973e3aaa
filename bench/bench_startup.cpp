// The test bench's start-up: from creating the main window until it is shown with every page
// built and its settings restored, on the built-in virtual register.
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/fmuMain.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

void BenchStartup(benchmark::State &state)
{
    for (auto _ : state) {
        auto window = std::make_unique<TfmMain>();
        window->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window->isVisible());
        // Closing saves the settings, so the next start restores them; closing is not timed.
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BenchStartup)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeDriver();
    return 0;
}
