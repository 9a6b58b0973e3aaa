#pragma once
// Page "Чек коррекции (ФФД 1.05)" of the group "ФН чеки (ФФД 1.05-1.2)": the correction receipt
// of the older formats in one call, with or without the tags of its grounds document.

#include "testbench/shell/untPages.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class TDriver;
class TReportLines;

class TfmFNOperation2 : public TPage {
    Q_OBJECT
public:
    explicit TfmFNOperation2(QWidget *Parent = nullptr);

    // The number and date of the grounds document, each through the page check.
    void SendTags(TDriver &Driver);
    // The correction's sums and kinds, FNBuildCorrectionReceipt2 through the page check, the result.
    void BuildCorrection2(TReportLines &Report, TDriver &Driver);

    void btnBeginClick();
    void btnBuild2Click();
    void btnBuildWithGroundsClick();
    void btnBuild1Click();

    QComboBox *cbCorrectionType = nullptr, *cbCalculationSign = nullptr, *cbTaxSystem = nullptr;
    QLineEdit *edtSumm1 = nullptr, *edtSumm2 = nullptr, *edtSumm3 = nullptr, *edtSumm4 = nullptr, *edtSumm5 = nullptr,
              *edtSumm6 = nullptr, *edtSumm7 = nullptr, *edtSumm8 = nullptr, *edtSumm9 = nullptr, *edtSumm10 = nullptr,
              *edtSumm11 = nullptr, *edtSumm12 = nullptr, *edtSumm17 = nullptr, *edtSumm18 = nullptr, *edtSumm19 = nullptr,
              *edtSumm20 = nullptr;
    QCheckBox *chkAddTaxes = nullptr;
    QLineEdit *edtDocNumber = nullptr;
    QDateEdit *dtpDate = nullptr;
    QPlainTextEdit *Memo = nullptr;
};
