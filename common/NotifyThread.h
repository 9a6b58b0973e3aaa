#pragma once
// Unit NotifyThread: the page worker thread.
//
// CreateThread(OnExecute, Page) makes the worker suspended; Start() runs OnExecute(thread) once
// on a new thread, which then ends. The thread's last act is to hand the completion step
// (SetOnCompleted) over to Page's thread -- the user-interface thread -- by a queued call. It
// never waits for that call to run (waiting there deadlocks when the
// user-interface thread is freeing the worker).
//
// Lifetime rules:
// - Freeing the object (the destructor, e.g. before starting another one or when the page is
//   destroyed) sets the stop flag and joins the thread. It never waits for the user-interface
//   thread, so it cannot deadlock; OnExecute must watch Terminated() (or the page's own stop
//   flag) to end promptly.
// - The completion runs at most once, on Page's thread, after OnExecute has returned. It is
//   dropped when Page has been destroyed, and when this object has been freed before the queued
//   call was delivered (a restart never sees the previous run's completion).
// - WaitFor() joins without freeing; the completion is still delivered afterwards by the event
//   loop.
//
// An exception escaping OnExecute is caught on the worker; its message is kept in FatalError()
// and the completion still runs.

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class TNotifyThread {
public:
    using TExecuteProc = std::function<void(TNotifyThread &Thread)>;
    using TCompletedProc = std::function<void()>;

    // Suspended; Page (may be null) bounds the completion's lifetime and gives its thread.
    static std::unique_ptr<TNotifyThread> CreateThread(TExecuteProc OnExecute, QObject *Page,
                                                       TCompletedProc OnCompleted = {});
    ~TNotifyThread();
    TNotifyThread(const TNotifyThread &) = delete;
    TNotifyThread &operator=(const TNotifyThread &) = delete;

    // Set before Start.
    void SetOnCompleted(TCompletedProc OnCompleted);
    // Starts the worker; a second call does nothing.
    void Start();
    // Sets the stop flag; returns at once.
    void Terminate();
    bool Terminated() const;
    // Joins the worker (no-op when not started or already joined). Must not be called from
    // OnExecute.
    void WaitFor();
    bool Started() const;
    // True once OnExecute has returned (or thrown).
    bool Finished() const;
    // The message of an exception that escaped OnExecute; empty otherwise. Read it after
    // Finished() or in the completion.
    QString FatalError() const;

    struct TShared; // internal state shared with the worker and the delivery receiver

private:
    TNotifyThread(TExecuteProc OnExecute, QObject *Page, TCompletedProc OnCompleted);
    void Run();

    TExecuteProc FOnExecute;
    std::shared_ptr<TShared> FShared;
    std::thread FThread;
    std::atomic<bool> FStarted{false};
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
};
