#include "wizard/frame/WorkThread.h"

#include "common/Errors.h"
#include "common/NotifyThread.h"

namespace wizard {

TWorkThread::TWorkThread(QObject *Owner) : FOwner(Owner) {}

TWorkThread::~TWorkThread()
{
    FState.RequestCancel();
    FThread.reset(); // joins; the completion is dropped
}

void TWorkThread::Execute()
{
    if (FThread) {
        FState.RequestCancel();
        FThread.reset();
    }
    FState.ClearCancelRequest();
    FStarted.store(false);
    FThread = TNotifyThread::CreateThread(
        [this](TNotifyThread &) {
            FStarted.store(true);
            try {
                DoExecute();
            } catch (const std::exception &e) {
                FState.Stop(ExceptionMessage(e), false);
            }
            FStarted.store(false);
        },
        FOwner,
        [this] {
            FStarted.store(false);
            if (FOnCompleted)
                FOnCompleted(*this);
        });
    FThread->Start();
}

void TWorkThread::MarkCancel()
{
    FState.SetText(QStringLiteral("Операция отменяется..."));
}

void TWorkThread::Cancel()
{
    {
        auto batch = FState.Batch();
        MarkCancel();
    }
    WaitForWorker();
}

void TWorkThread::Stop()
{
    if (!FStarted.load())
        return;
    {
        // The whole mark is one step: the worker that sees the stop flag early still writes
        // its final state after it.
        auto batch = FState.Batch();
        FState.Stop(QStringLiteral("Операция прервана"), false);
        MarkCancel();
        FState.RequestCancel();
    }
    if (FThread)
        FThread->Terminate();
    WaitForWorker();
}

void TWorkThread::WaitForWorker()
{
    if (FThread)
        FThread->WaitFor();
}

} // namespace wizard
