#pragma once
// A worker thread that a page owns, together with the page's start and stop buttons.
//
// While the worker runs, its start button and the controls named at creation stay disabled,
// whatever one-shot operation of the page ends meanwhile (an operation's end enables every
// other button of the page); the stop button is enabled only while it runs and until it is
// pressed. Buttons among the locked controls stay off in the same way. Starting again,
// stopping and destroying always raise the running worker's stop flag before waiting for it,
// so a wait lasts no longer than the worker's current step. The completion runs on the page's
// thread once the work has returned, and never after the worker was replaced or destroyed.
//
//     FWorker = std::make_unique<TPageWorker>(this, btnStart, btnStop, std::vector<QWidget *>{chkStopOnError});
//     FWorker->SetDisplay(300, [this] { UpdateDisplay(); });
//     ...
//     FWorker->Start([this](const TNotifyThread &Thread) {
//         while (!Thread.Terminated())
//             ...one step...
//     }, [this] { Driver()->Disconnect(); });
//
// The work must watch Thread.Terminated() between its steps and never touch a widget.

#include "common/NotifyThread.h"

#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QTimer;
class QWidget;

class TPageWorker {
public:
    using TWork = std::function<void(const TNotifyThread &Thread)>;
    using TCompleted = std::function<void()>;

    // The stop button starts disabled. Page bounds the completion's lifetime.
    TPageWorker(QWidget *Page, QPushButton *StartButton, QPushButton *StopButton, std::vector<QWidget *> Locked = {});
    // Raises the stop flag of a running worker and waits for it; its completion never runs.
    ~TPageWorker();
    TPageWorker(const TPageWorker &) = delete;
    TPageWorker &operator=(const TPageWorker &) = delete;

    // Runs Work on a new thread. A worker still running is stopped and waited for first (its
    // completion is dropped). Completed runs on the page's thread after Work has returned, then
    // the buttons and controls come back.
    void Start(TWork Work, TCompleted Completed = {});
    // Raises the stop flag and turns the stop button off until the worker has ended; returns at
    // once.
    void Stop();
    // Raises the stop flag of a running worker and waits for it; its completion is dropped and
    // the buttons and controls are back as when idle.
    void Halt();
    // From Start until the completion has run.
    bool Running() const { return FThread != nullptr; }

    // Display runs every IntervalMs while the worker runs, and once more when it has ended.
    void SetDisplay(int IntervalMs, TCompleted Display);

private:
    void SetRunning(bool Running);
    void Completed(const TCompleted &PageCompleted);

    QWidget *FPage;
    QPushButton *FStartButton;
    QPushButton *FStopButton;
    std::vector<QWidget *> FLocked;
    std::unique_ptr<TNotifyThread> FThread;
    QTimer *FDisplayTimer = nullptr;
    TCompleted FDisplay;
};
