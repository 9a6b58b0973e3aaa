#pragma once
// Page "Кодировки" of the group "Печать текста": character tables put into a text and printed
// line by line, to show how the register renders each code.

#include "testbench/pages/printing/untPrintPages.h"
#include "testbench/shell/untPages.h"

#include <QStringList>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// The tables: code points 0..255 in 16 lines; the register's own bytes 0..255 as "&#N;" escapes
// in 32 lines; the Armenian block U+0530..U+058F in 12 lines.
QStringList CodePageLines();
QStringList RegisterCodePageLines();
QStringList ArmenianLines();

class TfmTestEncoding : public TPage {
    Q_OBJECT
public:
    explicit TfmTestEncoding(QWidget *Parent = nullptr);

    void UpdatePage() override;

    QPlainTextEdit *memText = nullptr;
    QLineEdit *edtLineCount = nullptr;
    QSpinBox *seFontType = nullptr;
    QPushButton *btnStop = nullptr;

    void btnPrintClick();
    void btnStopClick() { FStop.Stopped = true; }
    void btnLoadClick();
    void btnSaveClick();
    void btnCodePageClick();
    void btnRegisterCodePageClick();
    void btnArmenianClick();
    void btnFontClick();

private:
    void ShowLines(const QStringList &Lines);

    TStopFlag FStop;
};
