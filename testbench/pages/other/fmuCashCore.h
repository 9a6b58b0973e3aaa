#pragma once
// Page "CashCore" of the group "Прочее": the text of an error code, as the register describes it.

#include "testbench/shell/untPages.h"

class QLineEdit;

class TfmCashCore : public TPage {
    Q_OBJECT
public:
    explicit TfmCashCore(QWidget *Parent = nullptr);

    void btnReadErrorDescriptionClick();

    QLineEdit *edtErrorCode = nullptr;
    QLineEdit *edtErrorDescription = nullptr;
};
