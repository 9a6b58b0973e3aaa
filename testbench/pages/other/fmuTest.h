#pragma once
// Page "Тест" of the group "Прочее": an endless print, register and receipt loop on a worker.
//
// Each pass prints up to ten lines of random text, cuts, reads the cash registers 193..208,
// opens a receipt and cancels it. The loop ends after the given number of passes (0 or less:
// when stopped), on "Прервать", when the page closes or, with "Останавливать при ошибке", on a
// failing cut or receipt call. The worker shares only atomics and one locked text with the page
// and calls the driver through its own reference to the bench's driver object.

#include "testbench/shell/untPages.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TDriver;
class TNotifyThread;
class TPageWorker;

class TfmTest : public TPage {
    Q_OBJECT
public:
    explicit TfmTest(QWidget *Parent = nullptr);
    ~TfmTest() override;

    void btnStartClick();
    void btnStopClick();
    // The display timer's step: the counters as they are now.
    void UpdateDisplay();
    bool Running() const;

    QLineEdit *edtCount = nullptr;
    QCheckBox *chkStopOnError = nullptr;
    QLineEdit *lblRepCount = nullptr;
    QLineEdit *lblErrorCount = nullptr;
    QLineEdit *lblError = nullptr;
    QPushButton *btnStart = nullptr;
    QPushButton *btnStop = nullptr;

protected:
    void closeEvent(QCloseEvent *Event) override;

private:
    // The loop, on the worker.
    void Execute(const TNotifyThread &Thread, TDriver &d);
    // One call's result: the last code, and a failure counted with its description.
    bool Passed(TDriver &d, int Result);
    void Completed();

    // Shared with the worker.
    std::atomic<qint64> FRepCount{0};
    std::atomic<qint64> FErrorCount{0};
    std::atomic<int> FLastResult{0};
    std::atomic<bool> FStopOnError{false};
    QMutex FLastErrorLock;
    QString FLastError;
    // Set before the worker starts, read-only while it runs.
    qint64 FRepTotal = 0;
    std::shared_ptr<TDriver> FDriver;

    std::unique_ptr<TPageWorker> FWorker;
};
