// TNotifyThread: a queued completion that never blocks the
// worker; freeing or restarting joins without deadlock; the completion runs once, on the GUI
// thread, and never after its page (or the thread object) is gone. Each test runs under a
// watchdog; run this program under TSan and ASan too.
#include "common/NotifyThread.h"

#include "Watchdog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs the event loop until pred() holds or the limit passes; returns pred().
template <typename P>
bool processUntil(P pred, int limitMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(1ms);
    }
    return pred();
}

void drainEvents()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A page: owns its worker as the bench pages do, and counts completions.
class TestPage : public QObject {
public:
    std::unique_ptr<TNotifyThread> FThread;
    std::atomic<int> *completions = nullptr;
};

// A worker that runs until it is told to stop.
TNotifyThread::TExecuteProc loopUntilStopped(std::atomic<bool> *running)
{
    return [running](TNotifyThread &t) {
        running->store(true);
        while (!t.Terminated())
            std::this_thread::sleep_for(1ms);
    };
}

TEST(NotifyThread, CompletionRunsOnceOnTheGuiThreadAfterTheWork)
{
    Watchdog guard("CompletionRunsOnce");
    TestPage page;
    std::atomic<int> work{0};
    std::atomic<int> completions{0};
    std::atomic<bool> onGui{false};
    std::atomic<bool> workDoneFirst{false};
    page.FThread = TNotifyThread::CreateThread(
        [&](TNotifyThread &) {
            std::this_thread::sleep_for(5ms);
            work.fetch_add(1);
        },
        &page,
        [&] {
            onGui.store(QThread::currentThread() == QCoreApplication::instance()->thread());
            workDoneFirst.store(work.load() == 1);
            completions.fetch_add(1);
        });
    EXPECT_FALSE(page.FThread->Started());
    drainEvents();
    EXPECT_EQ(work.load(), 0); // created suspended
    page.FThread->Start();
    page.FThread->Start(); // a second Start does nothing
    ASSERT_TRUE(processUntil([&] { return completions.load() == 1; }));
    drainEvents();
    EXPECT_EQ(completions.load(), 1);
    EXPECT_EQ(work.load(), 1);
    EXPECT_TRUE(onGui.load());
    EXPECT_TRUE(workDoneFirst.load());
    EXPECT_TRUE(page.FThread->Finished());
    EXPECT_TRUE(page.FThread->FatalError().isEmpty());
}

TEST(NotifyThread, DestroyingThePageWhileTheWorkerRunsReturnsAndDropsTheCompletion)
{
    Watchdog guard("DestroyPageWhileRunning");
    std::atomic<int> completions{0};
    std::atomic<bool> running{false};
    auto page = std::make_unique<TestPage>();
    page->FThread = TNotifyThread::CreateThread(loopUntilStopped(&running), page.get(),
                                                [&] { completions.fetch_add(1); });
    page->FThread->Start();
    while (!running.load())
        std::this_thread::sleep_for(1ms);
    page.reset(); // frees the worker: stop flag, join -- must not wait for the GUI thread
    drainEvents();
    EXPECT_EQ(completions.load(), 0);
}

TEST(NotifyThread, CompletionPostedBeforeThePageIsDestroyedNeverRuns)
{
    Watchdog guard("PostedThenDestroyed");
    std::atomic<int> completions{0};
    auto page = std::make_unique<TestPage>();
    page->FThread = TNotifyThread::CreateThread([](TNotifyThread &) {}, page.get(),
                                                [&] { completions.fetch_add(1); });
    page->FThread->Start();
    page->FThread->WaitFor(); // the worker has ended: its hand-over is queued, not yet run
    EXPECT_TRUE(page->FThread->Finished());
    page.reset();
    drainEvents();
    EXPECT_EQ(completions.load(), 0);
}

TEST(NotifyThread, ThreadObjectOutlivingItsPageNeverCallsIt)
{
    Watchdog guard("OutlivesPage");
    std::atomic<int> completions{0};
    auto page = std::make_unique<QObject>();
    auto thread = TNotifyThread::CreateThread([](TNotifyThread &) { std::this_thread::sleep_for(20ms); },
                                              page.get(), [&] { completions.fetch_add(1); });
    thread->Start();
    page.reset(); // the page goes while the worker still runs
    thread->WaitFor();
    drainEvents();
    EXPECT_EQ(completions.load(), 0);
    thread.reset();
    drainEvents();
    EXPECT_EQ(completions.load(), 0);
}

TEST(NotifyThread, RestartFreesTheOldWorkerWithoutItsCompletion)
{
    Watchdog guard("Restart");
    TestPage page;
    std::atomic<int> oldCompletions{0};
    std::atomic<int> newCompletions{0};
    std::atomic<bool> oldRunning{false};
    std::atomic<bool> newRan{false};
    page.FThread = TNotifyThread::CreateThread(loopUntilStopped(&oldRunning), &page,
                                               [&] { oldCompletions.fetch_add(1); });
    page.FThread->Start();
    while (!oldRunning.load())
        std::this_thread::sleep_for(1ms);
    // "Начать" again: free the previous worker, then create and start a new one.
    page.FThread = TNotifyThread::CreateThread([&](TNotifyThread &) { newRan.store(true); }, &page,
                                               [&] { newCompletions.fetch_add(1); });
    page.FThread->Start();
    ASSERT_TRUE(processUntil([&] { return newCompletions.load() == 1; }));
    drainEvents();
    EXPECT_TRUE(newRan.load());
    EXPECT_EQ(newCompletions.load(), 1);
    EXPECT_EQ(oldCompletions.load(), 0);
}

TEST(NotifyThread, ManyQuickRestartsNeverDeadlock)
{
    Watchdog guard("ManyRestarts", std::chrono::seconds(60));
    TestPage page;
    std::atomic<int> completions{0};
    std::atomic<int> lastCompleted{-1};
    for (int i = 0; i < 200; ++i) {
        std::atomic<bool> running{false};
        page.FThread = TNotifyThread::CreateThread(
            [i](TNotifyThread &t) {
                // Some end at once, some run until stopped.
                while (i % 2 == 0 && !t.Terminated())
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            },
            &page,
            [&, i] {
                completions.fetch_add(1);
                lastCompleted.store(i);
            });
        page.FThread->Start();
        if (i % 3 == 0)
            QCoreApplication::processEvents();
    }
    // The last worker (i = 199) ends by itself; its completion is the one that may still come.
    ASSERT_TRUE(processUntil([&] { return lastCompleted.load() == 199; }));
    const int seen = completions.load();
    page.FThread.reset();
    drainEvents();
    EXPECT_EQ(completions.load(), seen);
    EXPECT_LE(seen, 200);
}

TEST(NotifyThread, CompletionMayFreeItsOwnThreadObject)
{
    Watchdog guard("CompletionFreesThread");
    TestPage page;
    std::atomic<int> completions{0};
    page.FThread = TNotifyThread::CreateThread([](TNotifyThread &) {}, &page, [&] {
        completions.fetch_add(1);
        page.FThread.reset(); // the page drops its worker inside the completion
    });
    page.FThread->Start();
    ASSERT_TRUE(processUntil([&] { return completions.load() == 1; }));
    drainEvents();
    EXPECT_EQ(completions.load(), 1);
    EXPECT_EQ(page.FThread, nullptr);
}

TEST(NotifyThread, ErrorInTheWorkIsKeptAndTheCompletionStillRuns)
{
    Watchdog guard("WorkerThrows");
    TestPage page;
    std::atomic<int> completions{0};
    page.FThread = TNotifyThread::CreateThread([](TNotifyThread &) { throw std::runtime_error("boom"); }, &page,
                                               [&] { completions.fetch_add(1); });
    page.FThread->Start();
    ASSERT_TRUE(processUntil([&] { return completions.load() == 1; }));
    EXPECT_EQ(page.FThread->FatalError(), QStringLiteral("boom"));
}

TEST(NotifyThread, TerminateAndWaitForThenCompletion)
{
    Watchdog guard("TerminateWaitFor");
    TestPage page;
    std::atomic<int> completions{0};
    std::atomic<bool> running{false};
    page.FThread = TNotifyThread::CreateThread(loopUntilStopped(&running), &page, {});
    page.FThread->SetOnCompleted([&] { completions.fetch_add(1); });
    page.FThread->Start();
    while (!running.load())
        std::this_thread::sleep_for(1ms);
    page.FThread->Terminate();
    EXPECT_TRUE(page.FThread->Terminated());
    page.FThread->WaitFor(); // the GUI thread waits: fine, the worker never waits for it
    EXPECT_TRUE(page.FThread->Finished());
    EXPECT_EQ(completions.load(), 0); // delivered by the event loop, not inside WaitFor
    ASSERT_TRUE(processUntil([&] { return completions.load() == 1; }));
    drainEvents();
    EXPECT_EQ(completions.load(), 1);
}

TEST(NotifyThread, NeverStartedAndWithoutPage)
{
    Watchdog guard("NeverStarted");
    std::atomic<int> completions{0};
    {
        auto t = TNotifyThread::CreateThread([](TNotifyThread &) {}, nullptr, [&] { completions.fetch_add(1); });
    } // freed without Start: nothing to join, no completion
    drainEvents();
    EXPECT_EQ(completions.load(), 0);

    auto t = TNotifyThread::CreateThread([](TNotifyThread &) {}, nullptr, [&] { completions.fetch_add(1); });
    t->Start();
    ASSERT_TRUE(processUntil([&] { return completions.load() == 1; })); // bound only to the object
}

// A page whose worker shares counters with a timer-like reader on the GUI thread (the pattern of
// and 9.5): atomics only, so the TSan run stays clean.
TEST(NotifyThread, CountersSharedWithTheGuiThread)
{
    Watchdog guard("SharedCounters");
    TestPage page;
    std::atomic<qint64> counter{0};
    std::atomic<bool> stopFlag{false};
    std::atomic<int> completions{0};
    page.FThread = TNotifyThread::CreateThread(
        [&](TNotifyThread &t) {
            while (!stopFlag.load() && !t.Terminated())
                counter.fetch_add(1);
        },
        &page, [&] { completions.fetch_add(1); });
    page.FThread->Start();
    ASSERT_TRUE(processUntil([&] { return counter.load() > 1000; }));
    stopFlag.store(true); // "Прервать"
    ASSERT_TRUE(processUntil([&] { return completions.load() == 1; }));
}

} // namespace
