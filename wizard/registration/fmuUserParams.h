#pragma once
// "Настройки места установки ККТ": the user's name, the operator, the address and place of
// settlements, the receipts' sender e-mail and the cashier's taxpayer number.

#include "wizard/frame/ParamPage.h"

class QLineEdit;

namespace wizard {

class TfmUserParams : public TParamPage {
    Q_OBJECT
public:
    explicit TfmUserParams(QWidget *Parent = nullptr);
    void Shown() override;
    void Next() override;

    QLineEdit *edtUser = nullptr;
    QLineEdit *edtCashier = nullptr;
    QLineEdit *edtAddress = nullptr;
    QLineEdit *edtPayPlace = nullptr;
    QLineEdit *edtSenderEmail = nullptr;
    QLineEdit *edtCashierINN = nullptr;
};

} // namespace wizard
