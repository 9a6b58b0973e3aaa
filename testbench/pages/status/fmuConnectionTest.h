#pragma once
// Page "Проверка связи" of the group "Прочее": a status query repeated on a worker thread with
// live statistics, and a printing speed test.
//
// The worker shares only atomics with the page: the counters it writes and the page's check
// boxes, mirrored into atomics whenever they change (the worker never reads a widget). It calls
// the driver through its own reference to the bench's driver object, so the object outlives the
// loop even when the bench lets go of it meanwhile.

#include "testbench/shell/untPages.h"

#include <atomic>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TDriver;
class TNotifyThread;
class TPageWorker;

// The loop's figures, from 64-bit counts: commands per second and the whole milliseconds per
// command are 0 while there is nothing to divide by.
qint64 CommandsPerSecond(qint64 Repetitions, qint64 ElapsedMs);
qint64 MillisecondsPerCommand(qint64 ElapsedMs, qint64 Repetitions);
double ErrorPercent(qint64 Errors, qint64 Repetitions);

class TfmConnectionTest : public TPage {
    Q_OBJECT
public:
    explicit TfmConnectionTest(QWidget *Parent = nullptr);
    ~TfmConnectionTest() override;

    void btnStartClick();
    void btnStopClick();
    void btnConnectionTestClick();
    // The display timer's step: shows the counters as they are now.
    void UpdateDisplay();
    bool Running() const;

    QCheckBox *chkFNConnection = nullptr;
    QCheckBox *chkShortRequest = nullptr;
    QCheckBox *chkStopOnError = nullptr;
    QPushButton *btnStart = nullptr;
    QPushButton *btnStop = nullptr;
    QLineEdit *edtRepCount = nullptr;
    QLineEdit *edtErrCount = nullptr;
    QLineEdit *edtSpeed = nullptr;
    QLineEdit *edtErrRate = nullptr;
    QLineEdit *edtTestTime = nullptr;
    QLineEdit *edtCommandTime = nullptr;
    QPushButton *btnConnectionTest = nullptr;
    QLineEdit *edtPrintTestTime = nullptr;

protected:
    void closeEvent(QCloseEvent *Event) override;

private:
    // The status loop, on the worker.
    void Execute(const TNotifyThread &Thread, TDriver &d);
    void Completed();

    // Shared with the worker.
    std::atomic<qint64> FRepCount{0};
    std::atomic<qint64> FErrCount{0};
    std::atomic<int> FLastResult{0};
    std::atomic<qint64> FElapsed{0};
    std::atomic<qint64> FSpeed{0};
    std::atomic<double> FErrRate{0.0};
    std::atomic<bool> FStopOnError{false};
    std::atomic<bool> FCheckFN{false};      // "Связь с ФН", fixed while running
    std::atomic<bool> FShortRequest{false}; // "Использовать короткий запрос", live
    // Set before the worker starts, read-only while it runs.
    qint64 FStartTick = 0;
    // The driver object of the run, for the completion's Disconnect.
    std::shared_ptr<TDriver> FDriver;

    std::unique_ptr<TPageWorker> FWorker;
};
