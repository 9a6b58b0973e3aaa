#pragma once
// Page "Полное состояние" of the group "Состояние": one long report of the register's status,
// printer parameters, tables and registers, built in one run that the user can interrupt and
// save to a file.
//
// The run lets window messages through between driver calls so that "Прервать" works. A second
// run never starts inside a running one. Closing the window during a run stops the run and the
// window closes once the run has returned, so nothing is destroyed under it.

#include "testbench/shell/untPages.h"

class QPlainTextEdit;
class QPushButton;
class TPageLoop;
class TReportLines;

class TfmFullStatus : public TPage {
    Q_OBJECT
public:
    explicit TfmFullStatus(QWidget *Parent = nullptr);
    ~TfmFullStatus() override;

    void btnGetClick();
    void btnStopClick();

    bool Running() const { return FRunning; }

    QPlainTextEdit *Memo = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnStop = nullptr;
    QPushButton *btnSave = nullptr;

private:
    // Lets window messages run, ends the run when the user stopped it, then checks Code.
    void Guard(int Code);
    void AddFullStatus(TReportLines &Report);
    void AddShortStatus(TReportLines &Report);
    void AddPrinterParams(TReportLines &Report);
    void AddTables(TReportLines &Report);
    void AddCashRegisters(TReportLines &Report);
    void AddOperationRegisters(TReportLines &Report);

    bool FStopFlag = false;
    bool FRunning = false;
    TPageLoop *FLoop = nullptr; // the run's, while it lasts
};
