#pragma once
// Page "Буфер" of the group "Печать текста": the register's print buffer, its line counts, one
// line or all of them in a chosen format, and clearing it.

#include "testbench/pages/printing/untPrintPages.h"
#include "testbench/shell/untPages.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfmPrintBuffer : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintBuffer(QWidget *Parent = nullptr);

    QLineEdit *edtLineNumber = nullptr;
    QComboBox *cbPrintBufferFormat = nullptr;
    QPlainTextEdit *Memo = nullptr;
    QPushButton *btnStop = nullptr;

    void btnLineCountClick();
    void btnReadLineClick();
    void btnReadBufferClick();
    void btnStopClick() { FStop.Stopped = true; }
    void btnClearOutputClick();

private:
    TStopFlag FStop;
};
