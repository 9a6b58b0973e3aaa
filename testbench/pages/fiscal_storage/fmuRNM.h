#pragma once
// Page "РНМ" of the group "ФН сервис": the registration number of a register computed from its
// ordinal part, the taxpayer number and the register's factory number.

#include "testbench/shell/untPages.h"

class QLineEdit;
class TDriver;

class TfmRNM : public TPage {
    Q_OBJECT
public:
    explicit TfmRNM(QWidget *Parent = nullptr);

    void GenerateRNM();
    void ShowSerial(TDriver &Driver);

    QLineEdit *edtINN = nullptr;
    QLineEdit *edtSerial = nullptr;
    QLineEdit *edtNumber = nullptr;
    QLineEdit *edtRNM = nullptr;
};
