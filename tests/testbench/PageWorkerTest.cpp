// Pages that own a worker: the start button stays off while the worker runs, whatever ends
// meanwhile, and a restart or the page's end always stops the running worker before waiting.
#include "common/NotifyThread.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/status/fmuConnectionTest.h"
#include "testbench/shell/untPageWorker.h"
#include "tests/support/VirtualRegister.h"
#include "tests/support/WaitUntil.h"
#include "tests/testbench/ShellTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// How a run of the probe's work ended.
enum class TEnd { Running, ByStopFlag, ByWatchdog };

// A page with a start and a stop button, a box the run locks and one more button.
class TWorkerProbe : public TPage {
public:
    TWorkerProbe()
    {
        auto *layout = new QVBoxLayout(this);
        for (QWidget *w : std::initializer_list<QWidget *>{btnStart, btnStop, btnOther, chkLocked})
            layout->addWidget(w);
        Worker = std::make_unique<TPageWorker>(this, btnStart, btnStop, std::vector<QWidget *>{chkLocked});
    }
    ~TWorkerProbe() override { Worker.reset(); }

    // Work that runs until its stop flag is raised, or at most the watchdog time. Ends[n] tells
    // how run n ended.
    void StartRun()
    {
        const int run = Started++;
        Ends[run] = TEnd::Running;
        Worker->Start(
            [this, run](const TNotifyThread &thread) {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!thread.Terminated()) {
                    if (std::chrono::steady_clock::now() > deadline) {
                        Ends[run] = TEnd::ByWatchdog;
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                Ends[run] = TEnd::ByStopFlag;
            },
            [this, run] { Completions[run]++; });
    }

    QPushButton *btnStart = new QPushButton(QStringLiteral("Начать"), this);
    QPushButton *btnStop = new QPushButton(QStringLiteral("Прервать"), this);
    QPushButton *btnOther = new QPushButton(QStringLiteral("Другое"), this);
    QCheckBox *chkLocked = new QCheckBox(QStringLiteral("Флаг"), this);
    std::unique_ptr<TPageWorker> Worker;
    int Started = 0;
    std::atomic<TEnd> Ends[4] = {TEnd::Running, TEnd::Running, TEnd::Running, TEnd::Running};
    int Completions[4] = {0, 0, 0, 0};
};

} // namespace

TEST(PageWorker, TheStartButtonStaysOffWhileTheWorkerRunsWhateverEndsMeanwhile)
{
    TWorkerProbe page;
    EXPECT_TRUE(page.btnStart->isEnabled());
    EXPECT_FALSE(page.btnStop->isEnabled()) << "nothing to stop yet";
    page.RunOperation([] {});
    EXPECT_FALSE(page.btnStop->isEnabled()) << "an operation's end leaves the idle stop button off";

    page.StartRun();
    EXPECT_TRUE(page.Worker->Running());
    EXPECT_FALSE(page.btnStart->isEnabled());
    EXPECT_TRUE(page.btnStop->isEnabled());
    EXPECT_FALSE(page.chkLocked->isEnabled());
    // A one-shot operation of the same page ends and enables the page's buttons.
    page.RunOperation([] {});
    EXPECT_FALSE(page.btnStart->isEnabled());
    EXPECT_TRUE(page.btnStop->isEnabled());
    EXPECT_TRUE(page.btnOther->isEnabled());
    EXPECT_FALSE(page.chkLocked->isEnabled());

    page.Worker->Stop();
    EXPECT_FALSE(page.btnStop->isEnabled()) << "asked once, the stop button waits for the end";
    page.RunOperation([] {});
    EXPECT_FALSE(page.btnStop->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return !page.Worker->Running(); }));
    EXPECT_EQ(page.Ends[0], TEnd::ByStopFlag);
    EXPECT_EQ(page.Completions[0], 1);
    EXPECT_TRUE(page.btnStart->isEnabled());
    EXPECT_FALSE(page.btnStop->isEnabled());
    EXPECT_TRUE(page.chkLocked->isEnabled());
}

TEST(PageWorker, ARestartStopsTheRunningWorkerBeforeWaitingForIt)
{
    TWorkerProbe page;
    page.StartRun();
    ASSERT_TRUE(page.Worker->Running());
    page.StartRun(); // returns only once the first run has ended
    EXPECT_EQ(page.Ends[0], TEnd::ByStopFlag) << "the first run was stopped, not left to its watchdog";
    EXPECT_EQ(page.Ends[1], TEnd::Running);
    EXPECT_FALSE(page.btnStart->isEnabled());

    page.Worker->Stop();
    ASSERT_TRUE(WaitUntil([&] { return !page.Worker->Running(); }));
    QApplication::processEvents();
    EXPECT_EQ(page.Completions[0], 0) << "the replaced run's completion never runs";
    EXPECT_EQ(page.Completions[1], 1);
    EXPECT_TRUE(page.btnStart->isEnabled());
}

TEST(PageWorker, DestroyingThePageStopsTheWorkerAndDropsItsCompletion)
{
    auto page = std::make_unique<TWorkerProbe>();
    // The page's own fields go with it: the work reports through a state of its own.
    auto ended = std::make_shared<std::atomic<TEnd>>(TEnd::Running);
    page->Worker->Start(
        [ended](const TNotifyThread &thread) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!thread.Terminated() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            *ended = thread.Terminated() ? TEnd::ByStopFlag : TEnd::ByWatchdog;
        },
        [] { ADD_FAILURE() << "no completion after the page is gone"; });
    page.reset();
    EXPECT_EQ(*ended, TEnd::ByStopFlag);
    QApplication::processEvents(); // a completion posted meanwhile would run here
}

// --- "Проверка связи" -------------------------------------------------------------------

class ConnectionTestWorker : public VirtualRegisterTest {
protected:
    void SetUp() override
    {
        VirtualRegisterTest::SetUp();
        SetDriverFactory([file = stateFile] {
            auto d = std::make_shared<TDriver>();
            d->SetConnectionType(zelmar::kConnectionBuiltIn);
            d->SetEmulatorStateFile(file);
            d->SetPassword(30);
            return d;
        });
        FreeDriver();
    }
    void TearDown() override
    {
        FreeDriver();
        SetDriverFactory(nullptr);
        EXPECT_TRUE(boxes.Boxes.empty());
        VirtualRegisterTest::TearDown();
    }
    TMessageRecorder boxes;
};

TEST_F(ConnectionTestWorker, ThePrintTestDuringTheLoopLeavesStartOffAndTheLoopStoppable)
{
    TfmConnectionTest page;
    page.chkShortRequest->setChecked(true);
    QTest::mouseClick(page.btnStart, Qt::LeftButton);
    ASSERT_TRUE(page.Running());
    ASSERT_TRUE(WaitUntil([&] {
        page.UpdateDisplay();
        return page.edtRepCount->text().toLongLong() >= 2;
    }));

    // The one-shot operation of the same page ends while the loop runs.
    QTest::mouseClick(page.btnConnectionTest, Qt::LeftButton);
    EXPECT_FALSE(page.edtPrintTestTime->text().isEmpty());
    ASSERT_FALSE(page.btnStart->isEnabled()) << "a second start would wait for a loop nobody can stop";
    EXPECT_TRUE(page.btnStop->isEnabled());
    EXPECT_FALSE(page.chkFNConnection->isEnabled());
    EXPECT_FALSE(page.chkStopOnError->isEnabled());

    QTest::mouseClick(page.btnStop, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !page.Running(); }));
    EXPECT_TRUE(page.btnStart->isEnabled());
    EXPECT_FALSE(page.btnStop->isEnabled());
    EXPECT_TRUE(page.chkFNConnection->isEnabled());

    // Idle: the print test's end does not enable "Прервать".
    QTest::mouseClick(page.btnConnectionTest, Qt::LeftButton);
    EXPECT_FALSE(page.btnStop->isEnabled());
}
