#pragma once
// The X5 pages: "Сохранить параметры ФР (X5)" writes the register's parameters for the
// customer's systems, "Открыть файл с парметрами (X5)" reads the registration parameters they
// send back, and "Параметры регистрации (X5)" adds the cashier and what the file leaves out.

#include "wizard/frame/ParamPage.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace wizard {

class TfmKKTParamsX5 : public TParamPage {
    Q_OBJECT
public:
    explicit TfmKKTParamsX5(QWidget *Parent = nullptr);
    void Shown() override;
    void Next() override;

    QLineEdit *edtFactoryCode = nullptr;
    QLineEdit *edtAutomatNumber = nullptr;
    QComboBox *cbFNModel = nullptr;
};

class TfmOpenRegParamsX5 : public TParamPage {
    Q_OBJECT
public:
    explicit TfmOpenRegParamsX5(QWidget *Parent = nullptr);
    void Next() override;
};

class TfmRegParamsX5 : public TParamPage {
    Q_OBJECT
public:
    explicit TfmRegParamsX5(QWidget *Parent = nullptr);
    void Shown() override;
    void Next() override;

    QLineEdit *edtCashierName = nullptr;
    QLineEdit *edtCashierPosition = nullptr;
    QLineEdit *edtCashierINN = nullptr;
    QLineEdit *edtTaxOfficeURL = nullptr;
    QLineEdit *edtSenderEmail = nullptr;
    QComboBox *cbFFD = nullptr;
    QLabel *lblReasonCode = nullptr;
    QComboBox *cbReasonCode = nullptr;
};

} // namespace wizard
