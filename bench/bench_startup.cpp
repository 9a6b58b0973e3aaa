// The test bench's start-up: from creating the main window until it is shown with its first
// group's pages built and its settings restored, on the built-in virtual register. Its baseline
// is a bare Qt main window with a list, a tab and a text area, made and shown the same way; the
// run ends with the ratio, then with the resident size of the real program (bin/Tarvelbench
// beside this benchmark, on a fresh per-user folder, on the same platform plugin) once it has
// started and gone idle.
#include "bench/RatioReporter.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/fmuMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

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

constexpr double kResidentGoalMb = 60;

// A "Name:   1234 kB" line of /proc/PID/status, in kB.
std::optional<long> StatusKb(qint64 Pid, const char *Name)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(Pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray key = QByteArray(Name) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return std::nullopt;
}

// User and system CPU time of the process so far, in clock ticks.
std::optional<long long> CpuTicks(qint64 Pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    // The fields after the command's closing parenthesis: state is the first, utime the 12th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    return fields[11].toLongLong() + fields[12].toLongLong();
}

// Starts the real program and reports its resident size once it has used no CPU for half a
// second: started, its window shown, waiting for the user.
void ReportProgramResidentSize()
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/Tarvelbench");
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/run"));
    QProcess bench;
    bench.setProcessEnvironment(env);
    bench.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bench.start(program, {});
    if (!bench.waitForStarted()) {
        std::printf("Tarvelbench resident size: not measured (%s does not start)\n", qPrintable(program));
        return;
    }
    const qint64 pid = bench.processId();
    QElapsedTimer clock;
    clock.start();
    std::optional<long long> last;
    qint64 idleSince = 0;
    bool idle = false;
    while (!idle && clock.elapsed() < 30000 && bench.state() == QProcess::Running) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::optional<long long> ticks = CpuTicks(pid);
        if (!ticks || ticks != last) {
            last = ticks;
            idleSince = clock.elapsed();
        }
        idle = ticks && clock.elapsed() - idleSince >= 500;
    }
    const std::optional<long> rss = StatusKb(pid, "VmRSS");
    const std::optional<long> peak = StatusKb(pid, "VmHWM");
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) != 3)
        load[0] = load[1] = load[2] = -1;
    if (idle && rss && peak)
        std::printf("Tarvelbench resident size after start: %.1f MB (peak %.1f MB), idle after %lld ms"
                    "  goal <= %.0f MB: %s  [load %.2f %.2f %.2f]\n",
                    double(*rss) / 1024, double(*peak) / 1024, static_cast<long long>(idleSince), kResidentGoalMb,
                    double(*rss) / 1024 <= kResidentGoalMb ? "met" : "NOT met", load[0], load[1], load[2]);
    else
        std::printf("Tarvelbench resident size: not measured (the program did not go idle)\n");
    bench.kill();
    bench.waitForFinished();
}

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
    RatioReporter reporter(std::vector<RatioReporter::Ratio>{{"BenchStartup", "BareMainWindow", 3.0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    FreeDriver();
    ReportProgramResidentSize();
    return 0;
}
