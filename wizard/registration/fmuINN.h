#pragma once
// "Введите ИНН и РНМ ККТ": the user's taxpayer number and the registration number the tax
// service gave the register, checked against each other and the register's serial number.

#include "wizard/frame/ParamPage.h"

class QLabel;
class QLineEdit;

namespace wizard {

class TfmINN : public TParamPage {
    Q_OBJECT
public:
    explicit TfmINN(QWidget *Parent = nullptr);
    void Shown() override;
    void Next() override;

    QLineEdit *edtINN = nullptr;
    QLineEdit *edtRNM = nullptr;
    QLabel *lblWarning = nullptr;
};

} // namespace wizard
