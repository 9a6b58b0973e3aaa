#include "wizard/frame/WorkThread.h"

#include "common/Errors.h"
#include "common/NotifyThread.h"
#include "wizard/frame/WizardText.h"

namespace wizard {

TWorkThread::TWorkThread(QObject *Owner) : FOwner(Owner) {}

TWorkThread::~TWorkThread() { EndWork(); }

void TWorkThread::EndWork()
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
    // Started from here on, not from when the worker gets going: a stop right after this call
    // must reach the run.
    FStarted.store(true);
    FThread = TNotifyThread::CreateThread(
        [this](TNotifyThread &) {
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
    FState.SetText(GetWizardRes("Операция отменяется..."));
}

void TWorkThread::Cancel()
{
    {
        auto batch = FState.Batch();
        MarkCancel();
        FState.RequestCancel();
    }
    if (FThread)
        FThread->Terminate();
    // A Stop holds the state's lock over its marks and ours, so that the worker, which may see
    // the stop flag at once, writes its final state after all of them; it is let go here,
    // before the wait, as the worker needs it for that write.
    if (FStopBatch && FStopBatch->owns_lock())
        FStopBatch->unlock();
    WaitForWorker();
}

void TWorkThread::Stop()
{
    if (!FStarted.load())
        return;
    auto batch = FState.Batch();
    FState.Stop(GetWizardRes("Операция прервана"), false);
    FStopBatch = &batch;
    try {
        Cancel();
    } catch (...) {
        FStopBatch = nullptr;
        throw;
    }
    FStopBatch = nullptr;
}

void TWorkThread::WaitForWorker()
{
    if (FThread)
        FThread->WaitFor();
}

} // namespace wizard
