#pragma once
// Page "Операции" of the group "Печать текста": paper feed, the test run, cutting, continuing an
// interrupted print and the journal.

#include "testbench/shell/untPages.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

class TfmPrintOperations : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintOperations(QWidget *Parent = nullptr);

    QLineEdit *edtStringQuantity = nullptr;
    QCheckBox *chkUseReceiptRibbon = nullptr;
    QCheckBox *chkUseJournalRibbon = nullptr;
    QCheckBox *chkUseSlipDocument = nullptr;
    QSpinBox *seRunningPeriod = nullptr;
    QComboBox *cbCutType = nullptr;
    QComboBox *cbOperationType = nullptr;
};
