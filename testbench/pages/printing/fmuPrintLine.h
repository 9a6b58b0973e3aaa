#pragma once
// Page "Линия" of the group "Печать графики": one dot line, given in hexadecimal or as a black
// line of so many bytes, printed a number of times.

#include "testbench/shell/untPages.h"

class QCheckBox;
class QLineEdit;

class TfmPrintLine : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintLine(QWidget *Parent = nullptr);

    QLineEdit *edtLineDataHex = nullptr;
    QLineEdit *edtLineNumber = nullptr;
    QCheckBox *chkLineSwapBytes = nullptr;
    QCheckBox *chkUseReceiptRibbon = nullptr;
    QCheckBox *chkUseJournalRibbon = nullptr;
    QCheckBox *chkUseSlipDocument = nullptr;
    QCheckBox *chkDelayedPrint = nullptr;
    QCheckBox *chkUseSlipCheck = nullptr;
    QLineEdit *edtBlackLineCount = nullptr;
    QLineEdit *edtBlackLineBytes = nullptr;

    void btnPrintBlackLineClick();
};
