#pragma once
// Page "БД чеков" of the group "БД чеков": one document of the driver's receipt database, found
// by its number, shown or printed again on the register.

#include "testbench/shell/untPages.h"

class QLineEdit;
class QPlainTextEdit;
class TDriver;

class TfmDB : public TPage {
    Q_OBJECT
public:
    explicit TfmDB(QWidget *Parent = nullptr);

    void btnFindClick();
    void btnPrintClick();

    QLineEdit *edtSerialNumber = nullptr;
    QLineEdit *edtDBFilePath = nullptr;
    QLineEdit *edtDocumentNumber = nullptr;
    QLineEdit *edtFiscalSign = nullptr;
    QLineEdit *edtDateTime = nullptr;
    QLineEdit *edtSessionNumber = nullptr;
    QLineEdit *edtSumm = nullptr;
    QPlainTextEdit *memText = nullptr;

private:
    void ClearResults();
    void ShowSignAndDate(TDriver &d);
};
