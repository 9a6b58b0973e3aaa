// Round trips of GetShortECRStatus to register-emulator over loopback TCP and over a
// pseudo-terminal at 115200 bit/s. The emulator is started here (TARVEL_REGISTER_EMULATOR or
// next to this program). Each link's baseline is a raw ping-pong of the same request and answer
// bytes between two plain descriptors in this process; the run ends with the ratios.
#include "bench/RatioReporter.h"
#include "driver/core/TZelmar.h"
#include "driver/protocol/Frame.h"
#include "driver/transports/Transport.h"
#include "tests/support/EmulatorProcess.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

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

// --- baselines: the same bytes between two plain descriptors ---------------------------------

// The request and answer frames of one GetShortECRStatus, as the register exchanged them.
struct Exchange {
    QByteArray request;
    QByteArray answer;
};

const Exchange &ShortStatusFrames()
{
    static const Exchange frames = [] {
        TZelmar driver;
        driver.SetConnectionType(zelmar::kConnectionTcp);
        driver.SetIPAddress(QStringLiteral("127.0.0.1"));
        driver.SetUseIPAddress(true);
        driver.SetTCPPort(Emulator().tcpPort());
        driver.SetTimeout(5000);
        driver.SetPassword(30);
        if (driver.GetShortECRStatus() != 0)
            qFatal("GetShortECRStatus: %s", qPrintable(driver.ResultCodeDescription()));
        Exchange e{QByteArray::fromHex(driver.ECRInput().toLatin1()), QByteArray::fromHex(driver.ECROutput().toLatin1())};
        driver.Disconnect();
        return e;
    }();
    return frames;
}

bool WriteAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool ReadExactly(int fd, qsizetype size, QByteArray *into)
{
    into->resize(size);
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, into->data() + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The far side: reads a request, writes the answer, until the descriptor closes.
std::thread Responder(int fd, const Exchange &frames)
{
    return std::thread([fd, &frames] {
        QByteArray request;
        while (ReadExactly(fd, frames.request.size(), &request) && WriteAll(fd, frames.answer)) {
        }
    });
}

void PingPong(benchmark::State &state, int fd, const Exchange &frames)
{
    QByteArray answer;
    for (auto _ : state) {
        if (!WriteAll(fd, frames.request) || !ReadExactly(fd, frames.answer.size(), &answer)) {
            state.SkipWithError("the ping-pong broke");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void RawTcpPingPong(benchmark::State &state)
{
    const Exchange &frames = ShortStatusFrames();
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        state.SkipWithError("no loopback listener");
        ::close(listener);
        return;
    }
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    if (::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        state.SkipWithError("no loopback connection");
        ::close(client);
        ::close(listener);
        return;
    }
    const int server = ::accept(listener, nullptr, nullptr);
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    std::thread responder = Responder(server, frames);
    PingPong(state, client, frames);
    ::shutdown(client, SHUT_RDWR);
    responder.join();
    ::close(client);
    ::close(server);
    ::close(listener);
}
BENCHMARK(RawTcpPingPong)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Both ends of a pseudo-terminal in raw mode at 115200 bit/s, as the serial link sets them.
void RawPtyPingPong(benchmark::State &state)
{
    const Exchange &frames = ShortStatusFrames();
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    for (int fd : {master, slave}) {
        termios tio{};
        ::tcgetattr(fd, &tio);
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B115200);
        ::cfsetospeed(&tio, B115200);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    std::thread responder = Responder(master, frames);
    PingPong(state, slave, frames);
    ::close(slave); // the responder's read ends
    responder.join();
    ::close(master);
}
BENCHMARK(RawPtyPingPong)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"GetShortECRStatusOverTcp", "RawTcpPingPong"},
                            {"GetShortECRStatusOverSerial115200", "RawPtyPingPong"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
