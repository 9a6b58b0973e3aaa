#pragma once
// Page "Тесты" of the group "Печать текста": printing under the port lock with running
// statistics, the print speed, and a sample line of every font.

#include "testbench/pages/printing/untPrintPages.h"
#include "testbench/shell/untPages.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class TfmPrintTest : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintTest(QWidget *Parent = nullptr);
    ~TfmPrintTest() override;

    QLineEdit *edtRepeatCount = nullptr;
    QLineEdit *edtErrorCount = nullptr;
    QLineEdit *edtCommandsPerSecond = nullptr;
    QLineEdit *edtErrorPercent = nullptr;
    QLineEdit *edtTestSeconds = nullptr;
    QLineEdit *edtCommandTime = nullptr;
    QCheckBox *chkStopOnError = nullptr;
    QPushButton *btnStart = nullptr;
    QPushButton *btnStop = nullptr;
    QLineEdit *edtSpeedLineCount = nullptr;
    QLineEdit *edtPrintSpeed = nullptr;
    QPushButton *btnSpeedStop = nullptr;

    void btnStartClick();
    void btnStopClick() { FLockStop.Stopped = true; }
    void btnSpeedTestClick();
    void btnSpeedStopClick() { FSpeedStop.Stopped = true; }
    void btnFontTestClick();

    // For tests: the lock call of the printing under the lock (LockPort when unset).
    std::function<int()> LockHook;

private:
    TStopFlag FLockStop;
    TStopFlag FSpeedStop;
};
