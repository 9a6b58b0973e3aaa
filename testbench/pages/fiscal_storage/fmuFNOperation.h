#pragma once
// Page "Операции ФН" of the group "ФН чеки (ФФД 1.05-1.2)": a receipt of the fiscal storage
// formats built button by button (open, positions, close), with cash in and out, the subtotal,
// the non-resettable totals, cancelling, continuing the print and a copy of the last document.
// The page holds no receipt of its own: the register does.

#include "testbench/shell/untPageKit.h"
#include "testbench/shell/untPages.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TReportLines;
class TDriver;
class TZelmar;

// The measure units of a position's quantity ("0. шт. или ед." .. "255. Иное").
TItems MeasureUnitItems();

class TfmFNOperation : public TPage {
    Q_OBJECT
public:
    explicit TfmFNOperation(QWidget *Parent = nullptr);
    void UpdatePage() override;

    // Quantity or numerator and denominator by the fractional box; the assigned status only for
    // marked goods (payment items 30 to 33).
    void UpdateForm();
    // CheckType of the opening commands: the register's older numbering of the chosen type.
    int GetCheckType() const;

    void OpenClick(int (TZelmar::*Method)());
    void btnOpenCheckClick();
    void btnOpenCheckNDS20Click();
    void btnOpenCorrectionClick();
    void btnOpenCorrectionNDS20Click();
    void btnOperationClick();
    void btnOperationAgentClick();
    void btnCloseCheckClick();
    void btnSubTotalClick();
    void btnNonClearableClick();
    void btnCashInClick();
    void btnCashOutClick();
    void btnCancelClick();
    void btnContinuePrintClick();
    void btnRepeatDocumentClick();
    void btnExPaymentsClick();

    // The writes of a position, in the register's order, then FNOperation's result.
    int AddPosition(TDriver &Driver);
    void ShowClosing(TReportLines &Report, TDriver &Driver);

    QLineEdit *edtName = nullptr, *edtPrice = nullptr, *edtSumm1Position = nullptr, *edtTaxValue = nullptr,
              *edtQuantity = nullptr, *edtNumerator = nullptr, *edtDenominator = nullptr;
    QCheckBox *chkSumm1EnabledPosition = nullptr, *chbTaxValue = nullptr, *chkDivisionalQuantity = nullptr;
    QComboBox *cbPaymentTypeSign = nullptr, *cbPaymentItemSign = nullptr, *cbProductAssignedStatus = nullptr,
              *cbMeasureUnit = nullptr, *cbTax1 = nullptr, *cbDepartment = nullptr, *cbCheckType = nullptr;
    QLineEdit *edtStringForPrint = nullptr, *edtSumm1 = nullptr, *edtSumm2 = nullptr, *edtSumm14 = nullptr,
              *edtSumm15 = nullptr, *edtSumm16 = nullptr, *edtRoundingSumm = nullptr;
    QLineEdit *edtTaxValue1 = nullptr, *edtTaxValue2 = nullptr, *edtTaxValue3 = nullptr, *edtTaxValue4 = nullptr,
              *edtTaxValue5 = nullptr, *edtTaxValue6 = nullptr, *edtTaxValue7 = nullptr, *edtTaxValue8 = nullptr,
              *edtTaxValue9 = nullptr, *edtTaxValue10 = nullptr;
    QCheckBox *chkAddTaxes = nullptr;
    QComboBox *cbTaxSystem = nullptr;
    QPlainTextEdit *memResult = nullptr;
};
