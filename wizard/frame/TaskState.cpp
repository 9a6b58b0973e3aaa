/*
 * Keeps a background task's progress counters and outcome. Most methods take the one recursive
 * lock, so Success, Fail and UserCancel can call Stop, and GetTimeRemain can call the other
 * getters, while already holding it.
 */
#include "wizard/frame/TaskState.h"

#include "wizard/frame/WizardErrors.h"
#include "wizard/frame/WizardText.h"

namespace wizard {

namespace {
// Used both as the abort text of CheckStopFlag and as the display text of UserCancel's stop.
QString CancelledText() { return GetWizardRes("Операция отменена"); }
}

using Guard = std::lock_guard<std::recursive_mutex>;

TTaskState::TTaskState()
{
    FClock.start();
}

void TTaskState::Start(int ItemCount)
{
    Guard g(FLock);
    // The pending request still makes StopFlag true, so the worker's first CheckStopFlag aborts
    // this run.
    if (FCancelRequest.load()) {
        FItemCount = ItemCount;
        return;
    }
    FDataSize = 0;
    FDataSpeed = 0;
    FErrorCount = 0;
    FItemNumber = 0;
    FStartTime = QDateTime::currentDateTime();
    // Baseline for the elapsed time, the remaining time and the data speed.
    FTickCount = NowTick();
    FCompleted = false;
    FSucceeded = false;
    // Cleared here because the previous run's Stop left it set.
    FStopFlag.store(false);
    FUserCancelled = false;
    FIsRunning = true;
    FItemCount = ItemCount;
    FFailedInfo.clear();
}

void TTaskState::CheckStopFlag() const
{
    if (StopFlag())
        throw EAbort(CancelledText());
}

void TTaskState::Stop(const QString &Text, bool Succeeded)
{
    Guard g(FLock);
    FText.SetValue(Text);
    FStopFlag.store(true);
    FCompleted = true;
    FSucceeded = Succeeded;
    FIsRunning = false;
    // A success keeps the failed info that Start cleared.
    if (!Succeeded)
        FFailedInfo = Text;
}

void TTaskState::Success()
{
    Guard g(FLock);
    Stop(FSuccessText, true);
}

void TTaskState::Fail(const QString &ErrorText)
{
    Guard g(FLock);
    Stop(GetWizardRes("Ошибка"), false);
    // Replaces the "Ошибка" that Stop wrote, so the shown text and the failed info differ.
    FFailedInfo = ErrorText;
}

void TTaskState::UserCancel()
{
    Guard g(FLock);
    Stop(CancelledText(), false);
    FUserCancelled = true;
    // Overrides the failed info from Stop with the more specific user-cancel text.
    FFailedInfo = GetWizardRes("Операция отменена пользователем");
}

void TTaskState::Reset()
{
    FStopFlag.store(false);
    FCancelRequest.store(false);
}

void TTaskState::StepProgress(int Count)
{
    Guard g(FLock);
    FItemNumber += Count;
}

void TTaskState::UpdateItemNumber(int Value)
{
    Guard g(FLock);
    FItemNumber = Value;
}

void TTaskState::UpdateErrorCount(int Value)
{
    Guard g(FLock);
    FErrorCount = Value;
}

void TTaskState::UpdateTickCount(qint64 Value)
{
    Guard g(FLock);
    FTickCount = Value;
}

void TTaskState::IncErrorCount(int Count)
{
    Guard g(FLock);
    FErrorCount += Count;
}

void TTaskState::UpdateDataSize(int Count)
{
    Guard g(FLock);
    FDataSize += Count;
    // The seconds are truncated: 5000 bytes after 2500 ms gives 2 seconds and a speed of 2500.
    // Under one second the old speed stays.
    const qint64 seconds = (NowTick() - FTickCount) / 1000;
    if (seconds >= 1)
        FDataSpeed = int(FDataSize / seconds);
}

int TTaskState::GetPercents() const
{
    Guard g(FLock);
    if (FItemCount <= 0)
        return 0;
    // The product is widened to 64 bits to avoid overflow. Item 3 of 8 gives 300 / 8 = 37.
    return int(qint64(FItemNumber) * 100 / FItemCount);
}

qint64 TTaskState::GetTimeElapsed() const
{
    Guard g(FLock);
    return NowTick() - FTickCount;
}

qint64 TTaskState::GetTimeRemain() const
{
    Guard g(FLock);
    const int percents = GetPercents();
    if (!FIsRunning || FItemCount <= 0 || percents <= 0)
        return 0;
    const qint64 elapsed = GetTimeElapsed();
    // Extrapolates linearly from the elapsed time: 30000 ms at 25% gives 120000 - 30000 = 90000 ms
    // left.
    return elapsed * 100 / percents - elapsed;
}

// Each getter copies its field while holding the lock.
#define TASK_STATE_GETTER(Type, Name, Field) \
    Type TTaskState::Name() const            \
    {                                        \
        Guard g(FLock);                      \
        return Field;                        \
    }
TASK_STATE_GETTER(int, DataSize, FDataSize)
TASK_STATE_GETTER(bool, Completed, FCompleted)
TASK_STATE_GETTER(int, ItemNumber, FItemNumber)
TASK_STATE_GETTER(int, ItemCount, FItemCount)
TASK_STATE_GETTER(QDateTime, StartTime, FStartTime)
TASK_STATE_GETTER(bool, Succeeded, FSucceeded)
TASK_STATE_GETTER(int, DataSpeed, FDataSpeed)
TASK_STATE_GETTER(qint64, TickCount, FTickCount)
TASK_STATE_GETTER(bool, IsRunning, FIsRunning)
TASK_STATE_GETTER(int, ErrorCount, FErrorCount)
TASK_STATE_GETTER(QString, FailedInfo, FFailedInfo)
TASK_STATE_GETTER(bool, UserCancelled, FUserCancelled)
TASK_STATE_GETTER(QString, SuccessText, FSuccessText)
#undef TASK_STATE_GETTER

void TTaskState::SetSuccessText(const QString &Text)
{
    Guard g(FLock);
    FSuccessText = Text;
}

} // namespace wizard
