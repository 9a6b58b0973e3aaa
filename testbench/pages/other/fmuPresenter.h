#pragma once
// Page "Презентер" of the group "Прочее": the receipt presenter, an output slot with a shutter.
// The receipt is handed out, held, or handed out and held; the state tells whether paper lies
// at the presenter's input and at its output.

#include "testbench/shell/untPages.h"

class QPlainTextEdit;
class TDriver;
class TReportLines;

class TfmPresenter : public TPage {
    Q_OBJECT
public:
    explicit TfmPresenter(QWidget *Parent = nullptr);

    void btnOutputClick();
    void btnHoldClick();
    void btnOutputAndHoldClick();
    void ShowState(TReportLines &Report, TDriver &Driver);

    QPlainTextEdit *Memo = nullptr;

private:
    void OutputReceipt(int Type);
};
