#pragma once
// Page "Штрихкод 2" of the group "Печать графики": codes made by the printer's own barcode
// generator, one at a time or a sample of every type, each followed by the paper cut and the
// full-width test line.

#include "testbench/shell/untPages.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class TDriver;

// The printer's barcode types: value and name.
struct TBarcode {
    int Value;
    const char *Name;
};
extern const TBarcode kPrinterBarcodes[18];

class TfmPrintBarcodePrinter : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintBarcodePrinter(QWidget *Parent = nullptr);

    QLineEdit *edtBarCode = nullptr;
    QLineEdit *edtBarWidth = nullptr;
    QComboBox *cbBarcodeType = nullptr;
    QSpinBox *seLineNumber = nullptr;
    QLineEdit *edtFontType = nullptr;
    QLineEdit *edtHRIPosition = nullptr;
    QCheckBox *chkCutPaper = nullptr;
    QCheckBox *chkPrintMaxWidth = nullptr;

    void btnPrintBarcodeClick();
    void btnPrintAllClick();

private:
    void FollowUp(TDriver &Driver);
};
