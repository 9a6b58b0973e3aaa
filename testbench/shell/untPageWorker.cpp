#include "testbench/shell/untPageWorker.h"

#include "testbench/shell/untPages.h"

#include <QPushButton>
#include <QTimer>

TPageWorker::TPageWorker(QWidget *Page, QPushButton *StartButton, QPushButton *StopButton, std::vector<QWidget *> Locked)
    : FPage(Page), FStartButton(StartButton), FStopButton(StopButton), FLocked(std::move(Locked))
{
    SetRunning(false);
}

TPageWorker::~TPageWorker()
{
    // The thread object raises its stop flag and joins; its completion is dropped with it.
    FThread.reset();
}

void TPageWorker::Start(TWork Work, TCompleted Completed)
{
    // A worker still running is told to stop before it is waited for.
    FThread.reset();
    FThread = TNotifyThread::CreateThread([work = std::move(Work)](TNotifyThread &thread) { work(thread); }, FPage,
                                          [this, completed = std::move(Completed)] { this->Completed(completed); });
    SetRunning(true);
    if (FDisplayTimer)
        FDisplayTimer->start();
    FThread->Start();
}

void TPageWorker::Halt()
{
    FThread.reset();
    if (FDisplayTimer)
        FDisplayTimer->stop();
    SetRunning(false);
}

void TPageWorker::Stop()
{
    if (!FThread)
        return;
    FThread->Terminate();
    HoldDisabled(FStopButton, true);
}

void TPageWorker::SetDisplay(int IntervalMs, TCompleted Display)
{
    if (!FDisplayTimer) {
        FDisplayTimer = new QTimer(FPage);
        FDisplayTimer->setObjectName(QStringLiteral("DisplayTimer"));
        QObject::connect(FDisplayTimer, &QTimer::timeout, FPage, [this] {
            if (FDisplay)
                FDisplay();
        });
    }
    FDisplayTimer->setInterval(IntervalMs);
    FDisplay = std::move(Display);
}

void TPageWorker::SetRunning(bool Running)
{
    HoldDisabled(FStartButton, Running);
    HoldDisabled(FStopButton, !Running);
    for (QWidget *control : FLocked)
        HoldDisabled(control, Running);
}

void TPageWorker::Completed(const TCompleted &PageCompleted)
{
    if (FDisplayTimer)
        FDisplayTimer->stop();
    if (FDisplay)
        FDisplay();
    // The worker has ended; the thread object goes (it is being delivered from, which it
    // allows), then the page's own completion, then the buttons.
    FThread.reset();
    if (PageCompleted)
        PageCompleted();
    SetRunning(false);
}
