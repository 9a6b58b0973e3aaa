#pragma once
// A background task: a state record and a worker thread that runs DoExecute once per Execute.
//
// The worker never waits for the user-interface thread: its completion is posted to Owner's
// thread and is dropped when Owner or the task is gone, or when a newer Execute replaced the
// run. Freeing or re-executing the task raises the stop flag and joins the worker, so DoExecute
// has to call CheckStopFlag often. A class that overrides DoExecute calls EndWork in its own
// destructor: by the time the base destructor runs, the derived part the worker uses is gone.

#include "wizard/frame/TaskState.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TNotifyThread;

namespace wizard {

class TWorkThread {
public:
    using TCompletedProc = std::function<void(TWorkThread &Task)>;

    // Owner (normally the page) bounds the completion's lifetime and gives its thread.
    explicit TWorkThread(QObject *Owner);
    virtual ~TWorkThread();
    TWorkThread(const TWorkThread &) = delete;
    TWorkThread &operator=(const TWorkThread &) = delete;

    // Starts the work in a new worker; a previous worker is stopped and joined first.
    virtual void Execute();
    // Asks the work to end and waits for it. An override that writes into the state first
    // ends with the base Cancel.
    virtual void Cancel();
    // From Execute until the work has ended: marks the state "Операция прервана", then
    // Cancel.
    void Stop();

    TTaskState &GetState() { return FState; }
    const TTaskState &GetState() const { return FState; }
    bool GetStarted() const { return FStarted.load(); }
    QString GetName() const { return FName; }
    void SetName(const QString &Name) { FName = Name; }
    TCompletedProc GetOnCompleted() const { return FOnCompleted; }
    void SetOnCompleted(TCompletedProc OnCompleted) { FOnCompleted = std::move(OnCompleted); }

protected:
    // Raises the stop flag and joins the worker; the completion is dropped.
    void EndWork();
    // The work, on the worker thread. An error escaping it ends the task as failed with the
    // error's text.
    virtual void DoExecute() {}
    // What a cancel writes into the state before the worker is told to stop; runs under the
    // state's batch lock, so the worker's own final write comes after it.
    virtual void MarkCancel();

private:
    void WaitForWorker();

    QObject *FOwner;
    std::atomic<bool> FStarted{false};
    std::unique_lock<std::recursive_mutex> *FStopBatch = nullptr; // the lock a Stop holds
    std::unique_ptr<TNotifyThread> FThread;
    TCompletedProc FOnCompleted;
    TTaskState FState;
    QString FName;
};

} // namespace wizard
