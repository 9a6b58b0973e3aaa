// Background tasks: the state record and the worker's start, stop and completion.
#include "WizardFixture.h"

#include "common/Errors.h"
#include "wizard/frame/WizardErrors.h"
#include "wizard/frame/WorkThread.h"

#include <QObject>
#include <atomic>

using namespace wizard;

namespace {

TEST(TaskState, StartStopAndOutcomes)
{
    TTaskState s;
    s.SetText(QStringLiteral("x"));
    // Two items: each StepProgress(1) adds 50 percent.
    s.Start(2);
    EXPECT_TRUE(s.IsRunning());
    EXPECT_FALSE(s.Completed());
    EXPECT_FALSE(s.StopFlag());
    EXPECT_EQ(s.GetPercents(), 0);
    s.StepProgress(1);
    EXPECT_EQ(s.GetPercents(), 50);
    s.StepProgress(1);
    EXPECT_EQ(s.GetPercents(), 100);
    // No abort while the run is going and no stop was asked for.
    EXPECT_NO_THROW(s.CheckStopFlag());

    s.SetSuccessText(QStringLiteral("Готово"));
    // After Success, CheckStopFlag throws EAbort with "Операция отменена", so a finished run
    // counts as stopped there; Reset clears that.
    s.Success();
    EXPECT_TRUE(s.Succeeded());
    EXPECT_TRUE(s.Completed());
    EXPECT_FALSE(s.IsRunning());
    EXPECT_EQ(s.GetText(), QStringLiteral("Готово"));
    EXPECT_TRUE(s.FailedInfo().isEmpty());
    try {
        s.CheckStopFlag();
        FAIL() << "no abort";
    } catch (const EAbort &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Операция отменена"));
    }
    s.Reset();
    EXPECT_NO_THROW(s.CheckStopFlag());

    // Zero items give 0 percent.
    s.Start(0);
    EXPECT_EQ(s.GetPercents(), 0);
    // Fail shows a short "Ошибка" and keeps the detail in FailedInfo.
    s.Fail(QStringLiteral("нет связи"));
    EXPECT_EQ(s.GetText(), QStringLiteral("Ошибка"));
    EXPECT_EQ(s.FailedInfo(), QStringLiteral("нет связи"));
    EXPECT_FALSE(s.Succeeded());

    // Start clears FailedInfo from the failed run before.
    s.Start(3);
    EXPECT_TRUE(s.FailedInfo().isEmpty());
    // UserCancel sets a short text and a longer FailedInfo, and the next Start clears the
    // user-cancel mark.
    s.UserCancel();
    EXPECT_EQ(s.GetText(), QStringLiteral("Операция отменена"));
    EXPECT_EQ(s.FailedInfo(), QStringLiteral("Операция отменена пользователем"));
    EXPECT_TRUE(s.UserCancelled());
    s.Start(3);
    EXPECT_FALSE(s.UserCancelled());

    // IncErrorCount adds (2 + 1 gives 3), while UpdateErrorCount overwrites.
    s.IncErrorCount(2);
    s.IncErrorCount(1);
    EXPECT_EQ(s.ErrorCount(), 3);
    s.UpdateErrorCount(0);
    EXPECT_EQ(s.ErrorCount(), 0);
    // Item 3 of 3 gives 100 percent.
    s.UpdateItemNumber(3);
    EXPECT_EQ(s.GetPercents(), 100);
}

TEST(TaskState, SpeedAndRemainingTimeFromTheStartTick)
{
    TTaskState s;
    s.Start(4);
    // No progress yet, so no estimate: 0.
    EXPECT_EQ(s.GetTimeRemain(), 0); // nothing done yet
    // As if the run had started ten seconds ago.
    s.UpdateTickCount(s.TickCount() - 10000);
    s.UpdateDataSize(100000);
    // 100000 in ten seconds is 10000 per second; the lower bound allows for time passing between
    // calls.
    EXPECT_GE(s.DataSpeed(), 9000);
    EXPECT_LE(s.DataSpeed(), 10000);
    // At 25 percent after 10000 ms, 10000 × 75 / 25 gives 30000 ms left; the upper bound allows
    // for slack.
    s.StepProgress(1); // 25 %: three times the elapsed time remains
    const qint64 remain = s.GetTimeRemain();
    EXPECT_GE(remain, 30000);
    EXPECT_LE(remain, 36000);
    EXPECT_GE(s.GetTimeElapsed(), 10000);
    s.Success();
    // A finished run has nothing left.
    EXPECT_EQ(s.GetTimeRemain(), 0);
}

// A task that waits like the DHCP wait: polls the stop flag until stopped, or ends by itself.
class TWaitTask : public TWorkThread {
public:
    using TWorkThread::TWorkThread;
    // EndWork runs while this class's members still exist, and the worker reads Finish and Throw.
    ~TWaitTask() override { EndWork(); }
    // Atomic because the test thread sets these flags while the worker reads them.
    std::atomic<bool> Finish{false};
    std::atomic<bool> Throw{false};

protected:
    // Each pass checks the stop flag first, so a stop ends the loop through CheckStopFlag's
    // exception before Throw or Finish is looked at; the 1 ms sleep keeps the pass from spinning.
    void DoExecute() override
    {
        TTaskState &s = GetState();
        s.Start(1);
        for (;;) {
            s.CheckStopFlag();
            if (Throw.load())
                throw EError(QStringLiteral("Ошибка 1, нет связи"));
            if (Finish.load()) {
                s.SetSuccessText(QStringLiteral("Проверка пройдена"));
                s.Success();
                return;
            }
            QThread::msleep(1);
        }
    }
    // Like the LAN check: a cancel is the user's.
    void MarkCancel() override
    {
        GetState().UserCancel();
        TWorkThread::MarkCancel();
    }

public:
    // Counted so a test can check that each Stop passes through Cancel.
    std::atomic<int> CancelCalls{0};
    void Cancel() override
    {
        ++CancelCalls;
        TWorkThread::Cancel();
    }
};

// The same wait with the base class's own cancel.
class TPlainWaitTask : public TWorkThread {
public:
    using TWorkThread::TWorkThread;
    ~TPlainWaitTask() override { EndWork(); }

protected:
    // Ends only through the stop flag, so the base class's own cancel is the only way out.
    void DoExecute() override
    {
        GetState().Start(1);
        for (;;) {
            GetState().CheckStopFlag();
            QThread::msleep(1);
        }
    }
};

class WorkThreadTest : public ::testing::Test {
protected:
    // Owner passed to every task; completions reach the thread this object lives on.
    QObject Page;
    int Completions = 0;

    std::unique_ptr<TWaitTask> MakeTask()
    {
        auto task = std::make_unique<TWaitTask>(&Page);
        // Default handler; tests that need more replace it.
        task->SetOnCompleted([this](TWorkThread &) { ++Completions; });
        return task;
    }
};

// Stop before any Execute leaves the text and the completion state as they were.
TEST_F(WorkThreadTest, StopOnATaskThatHasNotStartedDoesNothing)
{
    auto task = MakeTask();
    task->GetState().SetText(QStringLiteral("ожидание"));
    task->Stop();
    EXPECT_EQ(task->GetState().GetText(), QStringLiteral("ожидание"));
    EXPECT_FALSE(task->GetState().Completed());
}

TEST_F(WorkThreadTest, RunsToTheEndAndCompletesOnceOnTheOwnersThread)
{
    TWatchdog watchdog("task completion");
    auto task = MakeTask();
    Qt::HANDLE completedOn = nullptr;
    task->SetOnCompleted([&](TWorkThread &) {
        ++Completions;
        completedOn = QThread::currentThreadId();
    });
    // Execute returns at once; the worker runs until Finish is set.
    task->Execute();
    ASSERT_TRUE(WaitUntil([&] { return task->GetStarted(); }));
    task->Finish = true;
    ASSERT_TRUE(WaitUntil([&] { return Completions == 1; }));
    // The completion handler ran on the test's thread, the one that owns Page.
    EXPECT_EQ(completedOn, QThread::currentThreadId());
    EXPECT_TRUE(task->GetState().Succeeded());
    EXPECT_EQ(task->GetState().GetText(), QStringLiteral("Проверка пройдена"));
    EXPECT_FALSE(task->GetStarted());
    // One more event pass shows that no second completion arrives.
    QCoreApplication::processEvents();
    EXPECT_EQ(Completions, 1);
}

TEST_F(WorkThreadTest, AnErrorInTheWorkEndsTheTaskAsFailed)
{
    TWatchdog watchdog("failing task");
    auto task = MakeTask();
    // Set before Execute, so the first pass throws; the error message becomes both the text and
    // FailedInfo.
    task->Throw = true;
    task->Execute();
    ASSERT_TRUE(WaitUntil([&] { return Completions == 1; }));
    EXPECT_FALSE(task->GetState().Succeeded());
    EXPECT_EQ(task->GetState().GetText(), QStringLiteral("Ошибка 1, нет связи"));
    EXPECT_EQ(task->GetState().FailedInfo(), QStringLiteral("Ошибка 1, нет связи"));
}

TEST_F(WorkThreadTest, StopDuringTheWaitEndsWithTheWorkersOwnCancelText)
{
    TWatchdog watchdog("stop during the wait, 1000 times", std::chrono::seconds(300));
    auto task = MakeTask();
    // One task object is reused for 1000 runs. Even runs wait through the event loop until
    // started; odd runs spin without it.
    for (int run = 0; run < 1000; ++run) {
        task->Execute();
        if (run % 2 == 0)
            ASSERT_TRUE(WaitUntil([&] { return task->GetStarted(); }));
        else
            while (!task->GetStarted()) // stop as early as the run allows
                std::this_thread::yield();
        // The checks below come right after Stop returns, with no waiting, so the cancelled state
        // is already complete at that point.
        task->Stop();
        const TTaskState &s = task->GetState();
        ASSERT_EQ(s.GetText(), QStringLiteral("Операция отменена")) << "run " << run;
        ASSERT_EQ(s.FailedInfo(), QStringLiteral("Операция отменена")) << "run " << run;
        ASSERT_TRUE(s.UserCancelled()) << "run " << run;
        ASSERT_FALSE(s.Succeeded());
        ASSERT_TRUE(s.Completed());
    }
    // Completions come through the event loop, so at least one arrives, and at most one per run.
    ASSERT_TRUE(WaitUntil([&] { return Completions >= 1; }));
    QCoreApplication::processEvents();
    // Each run completes at most once; a run replaced before its completion arrived drops it.
    EXPECT_LE(Completions, 1000);
}

TEST_F(WorkThreadTest, AStopRightAfterExecuteIsNeverLost)
{
    TWatchdog watchdog("stop at once, 300 times", std::chrono::seconds(120));
    auto task = MakeTask();
    for (int run = 1; run <= 300; ++run) {
        task->Execute();
        // Stop follows Execute at once; the run must still end cancelled and not started.
        task->Stop(); // the worker may not have begun yet
        const TTaskState &s = task->GetState();
        ASSERT_TRUE(s.Completed()) << "run " << run;
        ASSERT_TRUE(s.UserCancelled()) << "run " << run;
        ASSERT_EQ(s.GetText(), QStringLiteral("Операция отменена")) << "run " << run;
        ASSERT_FALSE(task->GetStarted()) << "run " << run;
        // After run n the count is n, one Cancel for each Stop.
        ASSERT_EQ(task->CancelCalls.load(), run) << "Stop goes through the task's Cancel";
    }
}

// Every way of ending a running task returns; a task that would wait for ever otherwise is
// caught by the watchdog.
TEST_F(WorkThreadTest, StopAndCancelOfEveryTaskKindReturn)
{
    struct Case {
        const char *name;
        bool userCancel; // the LAN-check kind (its cancel is the user's) or the base kind
        bool stop;       // Stop, or Cancel alone
    };
    const Case cases[] = {
        {"base kind, Stop", false, true},
        {"base kind, Cancel", false, false},
        {"user-cancel kind, Stop", true, true},
        {"user-cancel kind, Cancel", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TWatchdog watchdog(c.name);
        std::unique_ptr<TWorkThread> task;
        if (c.userCancel)
            task = MakeTask();
        else
            task = std::make_unique<TPlainWaitTask>(&Page);
        task->Execute();
        // Waiting for IsRunning makes the stop or cancel land inside the worker's loop.
        ASSERT_TRUE(WaitUntil([&] { return task->GetState().IsRunning(); }));
        if (c.stop)
            task->Stop();
        else
            task->Cancel();
        // Both task kinds end with the same text, whichever way they were ended.
        EXPECT_TRUE(task->GetState().Completed());
        EXPECT_FALSE(task->GetState().Succeeded());
        EXPECT_EQ(task->GetState().GetText(), QStringLiteral("Операция отменена"));
    }
}

TEST_F(WorkThreadTest, FreeingOrRestartingARunningTaskNeverWaitsForThePage)
{
    TWatchdog watchdog("free and restart while running");
    for (int i = 0; i < 50; ++i) {
        auto task = MakeTask();
        task->Execute();
        // Odd rounds start the task twice in a row.
        if (i % 2)
            task->Execute(); // restart: the first run is stopped and joined
        task.reset();        // free while running: the completion is dropped
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // After two event passes, no completion from any freed or replaced run has arrived.
    EXPECT_EQ(Completions, 0);
}

TEST_F(WorkThreadTest, NoCompletionIntoADestroyedPage)
{
    TWatchdog watchdog("completion after the page");
    auto page = std::make_unique<QObject>();
    bool completed = false;
    // Declared after page, and still alive when page is reset below.
    TWaitTask task(page.get());
    task.SetOnCompleted([&](TWorkThread &) { completed = true; });
    task.Finish = true;
    task.Execute();
    ASSERT_TRUE(WaitUntil([&] { return task.GetState().Completed(); }));
    // The 20 ms pause gives the worker time to post its completion before the page is freed.
    QThread::msleep(20);
    page.reset(); // the completion is queued for a page that is gone now
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The handler never ran for the page that was gone.
    EXPECT_FALSE(completed);
}

} // namespace
