#pragma once
// Page "Тестовый чек" of the group "Чеки (ФФД 1.0)": one receipt of a given number of minimal
// sales, each followed by a given number of text lines.

#include "testbench/shell/untPages.h"

class QLineEdit;

class TfmTestReceipt : public TPage {
    Q_OBJECT
public:
    explicit TfmTestReceipt(QWidget *Parent = nullptr);

    QLineEdit *edtSaleCount = nullptr;
    QLineEdit *edtLineCount = nullptr;

    void btnPrintClick();

private:
    bool FRunning = false;
};
