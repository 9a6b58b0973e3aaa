#pragma once
// Page "2D штрихкод" of the group "Печать графики": a two-dimensional code printed from a
// string, or from a file's data loaded into the register in blocks of 64 bytes first.

#include "testbench/shell/untPages.h"

#include <QByteArray>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class TDriver;

class Tfm2DBarcode : public TPage {
    Q_OBJECT
public:
    explicit Tfm2DBarcode(QWidget *Parent = nullptr);

    void UpdatePage() override;

    QComboBox *cbBarcodeType = nullptr;
    QSpinBox *seBarcodeDataLength = nullptr;
    QSpinBox *seBarcodeStartBlockNumber = nullptr;
    QSpinBox *seParameter1 = nullptr;
    QSpinBox *seParameter2 = nullptr;
    QSpinBox *seParameter3 = nullptr;
    QSpinBox *seParameter4 = nullptr;
    QSpinBox *seParameter5 = nullptr;
    QLabel *lblParameter1 = nullptr;
    QLabel *lblParameter2 = nullptr;
    QLabel *lblParameter3 = nullptr;
    QLabel *lblParameter4 = nullptr;
    QLabel *lblParameter5 = nullptr;
    QComboBox *cbBarcodeAlignment = nullptr;
    QCheckBox *chkDelayedPrint = nullptr;
    QCheckBox *chkCutPaper = nullptr;
    QLineEdit *edtBarCode = nullptr;
    QPlainTextEdit *memData = nullptr;
    QLabel *lblStatus = nullptr;

    void btnPrintStringClick();
    void btnOpenFileClick();
    void btnLoadDataClick();
    void btnPrintDataClick();
    // The parameter labels of the selected type.
    void UpdateLabels();
    // The data as "Открыть файл" sets it.
    void SetData(const QByteArray &Data);
    const QByteArray &Data() const { return FData; }

private:
    void WriteBarcodeParams(TDriver &Driver);

    QByteArray FData;
};
