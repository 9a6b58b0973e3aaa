#pragma once
// Page "Тестовые чеки" of the group "Чеки (ФФД 1.0)": series of fiscal-storage receipts over
// one or more shifts, each value of a receipt fixed, drawn at random or cycled, shifts closed
// with their report, with the progress shown as the run goes.

#include "testbench/pages/receipts/untTestReceipts.h"
#include "testbench/shell/untPages.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TfmTestMultiReceipt : public TPage {
    Q_OBJECT
public:
    explicit TfmTestMultiReceipt(QWidget *Parent = nullptr);

    void UpdatePage() override;

    // The run's settings as the page holds them; a quantity or price that does not read raises
    // the conversion error.
    TTestReceiptParams ReadParams() const;
    // Applies the enable rules of the fields (random values, shifts).
    void UpdateEnabled();

    QComboBox *cbReceiptType = nullptr;
    QComboBox *cbReceiptTypeApply = nullptr;
    QComboBox *cbDepartment = nullptr;
    QComboBox *cbDepartmentApply = nullptr;
    QLineEdit *edtQuantity = nullptr;
    QCheckBox *chkRandomQuantity = nullptr;
    QLineEdit *edtPrice = nullptr;
    QCheckBox *chkRandomPrice = nullptr;
    QLineEdit *edtOperationCount = nullptr;
    QCheckBox *chkRandomOperationCount = nullptr;
    QLineEdit *edtReceiptCount = nullptr;
    QCheckBox *chkRandomReceiptCount = nullptr;
    QCheckBox *chkCloseDay = nullptr;
    QLineEdit *edtDayCount = nullptr;
    QCheckBox *chkUnlimitedDayCount = nullptr;
    QComboBox *cbPaymentType = nullptr;
    QComboBox *cbPaymentApply = nullptr;
    QComboBox *cbSNO = nullptr;
    QComboBox *cbSNOApply = nullptr;
    QLineEdit *edtPositionName = nullptr;
    QCheckBox *chkPositionAddNumber = nullptr;
    QComboBox *cbTax = nullptr;
    QComboBox *cbTaxApply = nullptr;
    QComboBox *cbItemType = nullptr;
    QComboBox *cbItemTypeApply = nullptr;
    QComboBox *cbItemSign = nullptr;
    QComboBox *cbItemSignApply = nullptr;
    QCheckBox *chkQueryDocuments = nullptr;
    QLineEdit *edtElapsed = nullptr;
    QLineEdit *edtDaysDone = nullptr;
    QLineEdit *edtReceiptsDone = nullptr;
    QPushButton *btnStart = nullptr;
    QPushButton *btnStop = nullptr;

    void btnStartClick();
    void btnStopClick();

    // For tests: the running run, or none.
    TTestReceiptRunner *Runner() const { return FRunner; }

private:
    void ShowProgress();

    TTestReceiptRunner *FRunner = nullptr;
    TReceiptTestState FLastState;
};
