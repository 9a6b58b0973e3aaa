#pragma once
// Page "Текст" of the group "Печать текста": a line printed plainly, bold, in a font or with
// wrapping; a text printed line by line in a font; non-fiscal documents; text files.

#include "testbench/pages/printing/untPrintPages.h"
#include "testbench/shell/untPages.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class TfmPrintText : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintText(QWidget *Parent = nullptr);

    void UpdatePage() override;

    QLineEdit *edtString = nullptr;
    QSpinBox *seFontType = nullptr;
    QCheckBox *chkUseReceiptRibbon = nullptr;
    QCheckBox *chkUseJournalRibbon = nullptr;
    QCheckBox *chkUseSlipDocument = nullptr;
    QCheckBox *chkCarryStrings = nullptr;
    QCheckBox *chkDelayedPrint = nullptr;
    QCheckBox *chkUseSlipCheck = nullptr;
    QPlainTextEdit *memText = nullptr;
    QLineEdit *edtLineCount = nullptr;
    QPushButton *btnStop = nullptr;

    void btnPrintClick();
    void btnStopClick() { FStop.Stopped = true; }
    void btnOpenFileClick();
    void btnSaveFileClick();

private:
    TStopFlag FStop;
};
