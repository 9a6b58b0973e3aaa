// The wizard's serial device search: the time to search N ports at once (one worker and one
// driver object per port), against one port. Ports are pseudo-terminals; registers are
// register-emulator processes answering at 115200, the other ports have nothing on them.
//
//   BenchSearchHalfAnswering/N: N ports, half of them (rounded up) with a register.
//   BenchSearchAllAnswering/N:  N ports, each with a register.
//   BenchSearchNoneAnswering/N: N ports with nothing on them (every rate is tried on each).
//
// The run ends with the ratios of 8 ports to one.
#include "bench/RatioReporter.h"
#include "common/PortMap.h"
#include "tests/support/EmulatorProcess.h"
#include "wizard/search/ZelmarSearchDevice.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace {

// A pseudo-terminal in the port map with nothing answering on it.
class TSilentPort {
public:
    TSilentPort()
    {
        FMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (FMaster >= 0 && ::grantpt(FMaster) == 0 && ::unlockpt(FMaster) == 0) {
            FPath = QString::fromLocal8Bit(::ptsname(FMaster));
            FNumber = portmap::AddPort(FPath);
        }
    }
    ~TSilentPort()
    {
        if (!FPath.isEmpty())
            portmap::RemovePort(FPath);
        if (FMaster >= 0)
            ::close(FMaster);
    }
    int Number() const { return FNumber; }

private:
    int FMaster = -1;
    QString FPath;
    int FNumber = 0;
};

// The ports of one benchmark: Registers of them with a register, the rest silent.
struct TPorts {
    std::vector<std::unique_ptr<EmulatorProcess>> Registers;
    std::vector<std::unique_ptr<TSilentPort>> Silent;
    std::vector<int> Numbers;

    bool Make(int Count, int WithRegister, QString *Error)
    {
        for (int i = 0; i < Count; ++i) {
            if (i < WithRegister) {
                EmulatorProcess::Options options;
                options.serial = true;
                options.baud = 115200;
                auto emulator = std::make_unique<EmulatorProcess>(options);
                if (!emulator->start(Error))
                    return false;
                Numbers.push_back(emulator->comNumber());
                Registers.push_back(std::move(emulator));
            } else {
                auto port = std::make_unique<TSilentPort>();
                if (port->Number() <= 0) {
                    *Error = QStringLiteral("no pseudo-terminal");
                    return false;
                }
                Numbers.push_back(port->Number());
                Silent.push_back(std::move(port));
            }
        }
        return true;
    }
};

// One search of every port at once, until every port has finished; returns the ports found.
int SearchAll(const std::vector<int> &Numbers)
{
    std::vector<std::unique_ptr<wizard::TZelmarSearchDevice>> searches;
    for (int number : Numbers) {
        auto search = std::make_unique<wizard::TZelmarSearchDevice>();
        search->SetParams({number, 0, 300});
        searches.push_back(std::move(search));
    }
    for (auto &search : searches)
        search->Search();
    int found = 0;
    for (auto &search : searches) {
        while (!search->GetState().Finished)
            QThread::msleep(5);
        found += search->GetState().Succeded ? 1 : 0;
    }
    return found;
}

void RunSearch(benchmark::State &state, int WithRegister)
{
    const int count = int(state.range(0));
    TPorts ports;
    QString error;
    if (!ports.Make(count, WithRegister, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    int found = 0;
    for (auto _ : state)
        found = SearchAll(ports.Numbers);
    state.counters["ports"] = count;
    state.counters["found"] = found;
    if (found != WithRegister)
        state.SkipWithError("a register was not found");
}

void BenchSearchHalfAnswering(benchmark::State &state)
{
    RunSearch(state, int((state.range(0) + 1) / 2));
}
BENCHMARK(BenchSearchHalfAnswering)->Arg(1)->Arg(4)->Arg(8)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

void BenchSearchAllAnswering(benchmark::State &state)
{
    RunSearch(state, int(state.range(0)));
}
BENCHMARK(BenchSearchAllAnswering)->Arg(1)->Arg(4)->Arg(8)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

void BenchSearchNoneAnswering(benchmark::State &state)
{
    RunSearch(state, 0);
}
BENCHMARK(BenchSearchNoneAnswering)->Arg(1)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The port map and the registers' state live in folders of this run only.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home.path() + "/run").toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::vector<RatioReporter::Ratio>{
        {"BenchSearchNoneAnswering/8", "BenchSearchNoneAnswering/1", 1.05},
        {"BenchSearchAllAnswering/8", "BenchSearchAllAnswering/1", 0},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
