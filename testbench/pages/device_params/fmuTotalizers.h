#pragma once
// Page "Регистры" of the group "Параметры устройства": one operation, cash or extended cash
// register by its number.

#include "testbench/shell/untPages.h"

class QLineEdit;
struct TRegisterKind;

class TfmTotalizers : public TPage {
    Q_OBJECT
public:
    explicit TfmTotalizers(QWidget *Parent = nullptr);

    void btnOperationRegClick();
    void btnCashRegClick();
    void btnCashRegExClick();

    QLineEdit *edtRegisterNumber = nullptr;
    QLineEdit *edtRegisterName = nullptr;
    QLineEdit *edtRegisterContent = nullptr;

private:
    void ReadRegister(const TRegisterKind &Kind);
};
