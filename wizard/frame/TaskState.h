#pragma once
// The state record of a background task: written by the worker, read by the page's timer.
//
// Every field is read and written under the record's one lock; the stop flag is also kept in
// an atomic so the worker can test it without the lock. A side that writes several fields as
// one step (the page marking a cancel, say) holds Batch() around them, so the other side sees
// all of them or none.

#include "wizard/frame/ThreadString.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <atomic>
#include <mutex>

namespace wizard {

class TTaskState {
public:
    TTaskState();

    // Holds the record's lock for several updates; the lock may be taken again inside.
    std::unique_lock<std::recursive_mutex> Batch() { return std::unique_lock<std::recursive_mutex>(FLock); }

    // Begins a run of ItemCount steps. A run whose cancel was requested before it began keeps
    // the marks of that cancel (and its stop flag) and only takes the item count.
    void Start(int ItemCount);
    // Raises the silent abort "Операция отменена" once a stop was requested.
    void CheckStopFlag() const;
    // Ends the run: the text, the stop flag, completed, the outcome; the failed info on failure.
    void Stop(const QString &Text, bool Succeeded);
    void Success();
    // Ends the run as failed with "Ошибка"; the error text goes to the failed info.
    void Fail(const QString &ErrorText);
    void UserCancel();
    // Clears the stop flag and a pending cancel request.
    void Reset();
    // Asks the current run to stop at its next CheckStopFlag, whatever the record says; holds
    // until ClearCancelRequest (the task's owner does both).
    void RequestCancel() { FCancelRequest.store(true); }
    void ClearCancelRequest() { FCancelRequest.store(false); }

    void StepProgress(int Count);
    void UpdateItemNumber(int Value);
    void UpdateErrorCount(int Value);
    void UpdateTickCount(qint64 Value);
    void IncErrorCount(int Count);
    // Adds handled bytes; the speed follows once a whole second has passed.
    void UpdateDataSize(int Count);

    int GetPercents() const;
    qint64 GetTimeElapsed() const;
    qint64 GetTimeRemain() const;

    QString GetText() const { return FText.GetValue(); }
    void SetText(const QString &Text) { FText.SetValue(Text); }

    int DataSize() const;
    bool StopFlag() const { return FStopFlag.load() || FCancelRequest.load(); }
    bool Completed() const;
    int ItemNumber() const;
    int ItemCount() const;
    QDateTime StartTime() const;
    bool Succeeded() const;
    int DataSpeed() const;
    qint64 TickCount() const;
    bool IsRunning() const;
    int ErrorCount() const;
    QString FailedInfo() const;
    bool UserCancelled() const;
    QString SuccessText() const;
    void SetSuccessText(const QString &Text);

private:
    qint64 NowTick() const { return FClock.elapsed(); }

    mutable std::recursive_mutex FLock;
    TThreadString FText;
    int FDataSize = 0;
    std::atomic<bool> FStopFlag{false};
    std::atomic<bool> FCancelRequest{false};
    bool FCompleted = false;
    int FItemNumber = 0;
    int FItemCount = 0;
    QDateTime FStartTime;
    bool FSucceeded = false;
    int FDataSpeed = 0;
    qint64 FTickCount = 0;
    bool FIsRunning = false;
    int FErrorCount = 0;
    QString FFailedInfo;
    bool FUserCancelled = false;
    QString FSuccessText;
    QElapsedTimer FClock; // the millisecond tick source, started with the record
};

} // namespace wizard
