#pragma once
// Page "Регистрация (устаревш.)" of the group "Чеки (ФФД 1.0)": the register's older receipt
// operations. Every button writes some of the page's fields into the driver in a fixed order
// and calls one method; the subtotal and the closings show their amounts.

#include "driver/core/TZelmar.h"
#include "testbench/shell/untPages.h"

#include <map>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TDriver;

class TfmReceipt : public TPage {
    Q_OBJECT
public:
    explicit TfmReceipt(QWidget *Parent = nullptr);

    void UpdatePage() override;

    QLineEdit *edtName = nullptr;
    QLineEdit *edtString = nullptr;
    QLineEdit *edtQuantity = nullptr;
    QLineEdit *edtPrice = nullptr;
    QLineEdit *edtSumm1 = nullptr;
    QLineEdit *edtSumm2 = nullptr;
    QLineEdit *edtSumm3 = nullptr;
    QLineEdit *edtSumm4 = nullptr;
    QComboBox *cbTax1 = nullptr;
    QComboBox *cbTax2 = nullptr;
    QComboBox *cbTax3 = nullptr;
    QComboBox *cbTax4 = nullptr;
    QLineEdit *edtDepartment = nullptr;
    QCheckBox *chkUseWareCode = nullptr;
    QLineEdit *edtWareCode = nullptr;
    QLineEdit *edtDiscountOnCheck = nullptr;
    QComboBox *cbCheckType = nullptr;
    QComboBox *cbOperationType = nullptr;
    QLineEdit *edtExciseCode = nullptr;
    QLineEdit *edtBarCode = nullptr;
    QLineEdit *edtDiscountValue = nullptr;
    QLineEdit *edtChargeValue = nullptr;
    QLineEdit *edtSubTotal = nullptr;
    QLineEdit *edtChange = nullptr;
    QLineEdit *edtKPK = nullptr;
    QComboBox *cbNumberType = nullptr;
    QLineEdit *edtNumber = nullptr;

    QPushButton *btnStorno = nullptr;
    QPushButton *btnStornoCharge = nullptr;
    QPushButton *btnStornoDiscount = nullptr;
    QPushButton *btnCancelCheck = nullptr;

    // The payments 5..16 last copied from the dialog.
    Currency ExPayment(int Number) const;

    // The item buttons (item parameters, then the method) and the other buttons.
    void ItemOperation(int (TZelmar::*Method)());
    void btnSubTotalClick();
    void btnCashInClick();
    void btnCashOutClick();
    void btnOpenCheckClick();
    void btnCloseCheckClick();
    void btnCloseCheckWithKPKClick();
    void btnCloseCheckExClick();
    void btnCloseCheckBelClick();
    void btnExcisableOperationClick();
    void btnRepeatDocumentClick();
    void btnSysAdminCancelCheckClick();
    void btnCancelCheckClick();
    void btnContinuePrintClick();
    void btnBeepClick();
    void btnExPaymentsClick();

private:
    void SetParams(TDriver &Driver);
    void SetCloseParams(TDriver &Driver);
    void CheckClosingLengths();
    void UpdateExPayments();
    void ShowChange(int ResultCode, TDriver &Driver);
    void NumberTypeChanged(int Index);

    std::map<int, Currency> FExPayments;
};
