// The driver object's own lock: two threads that share one object never have two exchanges on
// its link at once, though neither takes the lock itself.
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "driver/protocol/Frame.h"
#include "driver/protocol/Message.h"
#include "driver/transports/Transport.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace zelmar;

namespace {

// What the fake link saw.
struct LinkWatch {
    std::atomic<int> inside{0};
    std::atomic<int> exchanges{0};
    std::atomic<bool> overlapped{false};
};

// A link that answers every request at once with success, and flags an exchange that begins
// while another is still inside.
class WatchingTransport : public Transport {
public:
    explicit WatchingTransport(LinkWatch &watch) : m_watch(watch) {}
    int open() override
    {
        m_open = true;
        return kOk;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    int exchange(const QByteArray &requestFrame, QByteArray *answerFrame) override
    {
        if (m_watch.inside.fetch_add(1) != 0)
            m_watch.overlapped.store(true);
        // Stay inside a little, so that a second caller has the time to come in.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        QByteArray body;
        qsizetype consumed = 0;
        uint16_t code = protocol::kUnknownCommand;
        MethodId id;
        std::vector<QVariant> inputs;
        if (protocol::decodeFrame(requestFrame, &body, &consumed) == protocol::FrameStatus::Complete)
            protocol::decodeRequest(body, &code, &id, &inputs);
        *answerFrame = protocol::encodeFrame(protocol::encodeAnswer(code, 0));
        m_watch.exchanges.fetch_add(1);
        m_watch.inside.fetch_sub(1);
        return kOk;
    }

private:
    LinkWatch &m_watch;
    bool m_open = false;
};

class WatchedDriver : public TZelmar {
public:
    explicit WatchedDriver(LinkWatch &watch) : m_watch(watch) {}

protected:
    std::unique_ptr<Transport> createTransport(const ConnectionSettings &) override
    {
        return std::make_unique<WatchingTransport>(m_watch);
    }

private:
    LinkWatch &m_watch;
};

} // namespace

TEST(ObjectLock, TwoThreadsNeverExchangeOnTheLinkAtOnce)
{
    LinkWatch watch;
    WatchedDriver driver(watch);
    ASSERT_EQ(driver.Connect(), 0);
    constexpr int kCalls = 300;
    std::atomic<int> failures{0};
    auto caller = [&] {
        for (int i = 0; i < kCalls; ++i)
            if (driver.Beep() != 0)
                failures.fetch_add(1);
    };
    std::thread a(caller), b(caller);
    a.join();
    b.join();
    EXPECT_FALSE(watch.overlapped.load()) << "a second call entered the link while one was inside";
    EXPECT_EQ(watch.exchanges.load(), 2 * kCalls);
    EXPECT_EQ(failures.load(), 0);
}
