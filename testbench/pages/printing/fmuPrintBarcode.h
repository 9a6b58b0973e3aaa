#pragma once
// Page "Штрихкод" of the group "Печать графики": codes the register draws as dot lines or into
// its graphics memory, and an EAN-13 by its own command, each followed by the optional test
// line and paper cut.

#include "testbench/shell/untPages.h"

class QCheckBox;
class TDriver;
class QComboBox;
class QLineEdit;
class QSpinBox;

class TfmPrintBarcode : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintBarcode(QWidget *Parent = nullptr);

    QLineEdit *edtBarCode = nullptr;
    QComboBox *cbBarcodeType = nullptr;
    QLineEdit *edtBarWidth = nullptr;
    QComboBox *cbBarcodeAlignment = nullptr;
    QComboBox *cbPrintBarcodeText = nullptr;
    QSpinBox *seLineNumber = nullptr;
    QSpinBox *seFirstLineNumber = nullptr;
    QCheckBox *chkLineSwapBytes = nullptr;
    QCheckBox *chkPrintMaxWidth = nullptr;
    QCheckBox *chkCutPaper = nullptr;

    void btnPrintBarcodeLineClick();
    void btnPrintBarcodeGraphClick();
    void btnPrintBarCodeClick();

private:
    void CutPaperIfAsked(TDriver &d);
};
