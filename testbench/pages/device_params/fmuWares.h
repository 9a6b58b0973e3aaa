#pragma once
// Page "Товары" of the group "Параметры устройства": a ware of the register's goods base read,
// updated or removed, and the ware's registers.

#include "testbench/shell/untPages.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TDriver;
class TReportLines;

class TfmWares : public TPage {
    Q_OBJECT
public:
    explicit TfmWares(QWidget *Parent = nullptr);

    void ShowWareRegisters(TReportLines &Report, TDriver &Driver);

    QLineEdit *edtWareCode = nullptr;
    QLineEdit *edtPrice = nullptr;
    QLineEdit *edtDepartment = nullptr;
    QComboBox *cbTax1 = nullptr;
    QComboBox *cbTax2 = nullptr;
    QComboBox *cbTax3 = nullptr;
    QComboBox *cbTax4 = nullptr;
    QLineEdit *edtText = nullptr;
    QPlainTextEdit *Memo = nullptr;
};
