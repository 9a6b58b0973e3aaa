#pragma once
// Page "Необнуляемые суммы" of the group "Параметры устройства": the non-resettable totals of
// the fiscal storage, plain and by receipt type.

#include "testbench/shell/untPages.h"

class QComboBox;
class QPlainTextEdit;
class TDriver;
class TReportLines;

class TfmNonClearableSumm : public TPage {
    Q_OBJECT
public:
    explicit TfmNonClearableSumm(QWidget *Parent = nullptr);

    void ShowSumms(TReportLines &Report, TDriver &Driver);
    void ShowChosenType(TReportLines &Report, TDriver &Driver);
    void ShowAllTypes(TReportLines &Report, TDriver &Driver);

    QComboBox *cbCheckType = nullptr;
    QPlainTextEdit *Memo = nullptr;
};

// An amount in the driver's currency as "%.2f" with the locale's decimal separator.
QString AmountText(qint64 Summ);
