// The test bench's start-up: from creating the main window until it is shown with every page
// built and its settings restored, on the built-in virtual register. Its baseline is a bare Qt
// main window with a list, a tab and a text area, made and shown the same way; the run ends
// with the ratio.
#include "bench/RatioReporter.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/fmuMain.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTabWidget>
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

void BareMainWindow(benchmark::State &state)
{
    for (auto _ : state) {
        auto window = std::make_unique<QMainWindow>();
        auto *central = new QWidget(window.get());
        auto *layout = new QHBoxLayout(central);
        layout->addWidget(new QListWidget(central));
        auto *tabs = new QTabWidget(central);
        tabs->addTab(new QPlainTextEdit(tabs), QStringLiteral("Page"));
        layout->addWidget(tabs);
        window->setCentralWidget(central);
        window->resize(1024, 720);
        window->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window->isVisible());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BareMainWindow)->Unit(benchmark::kMillisecond);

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
    RatioReporter reporter(std::vector<std::pair<std::string, std::string>>{{"BenchStartup", "BareMainWindow"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    FreeDriver();
    return 0;
}
