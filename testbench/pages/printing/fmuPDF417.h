#pragma once
// Page "PDF417" of the group "Печать графики": a file's data printed as one PDF417 code with the
// chosen columns, rows, module size and error correction.

#include "testbench/shell/untPages.h"

#include <QByteArray>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;

class TfmPDF417 : public TPage {
    Q_OBJECT
public:
    explicit TfmPDF417(QWidget *Parent = nullptr);

    QComboBox *cbColumns = nullptr;
    QSpinBox *seRows = nullptr;
    QComboBox *cbModuleWidth = nullptr;
    QComboBox *cbModuleHeight = nullptr;
    QSpinBox *seErrorCorrection = nullptr;
    QComboBox *cbBarcodeAlignment = nullptr;
    QCheckBox *chkCutPaper = nullptr;
    QPlainTextEdit *memData = nullptr;
    QLabel *lblStatus = nullptr;

    void btnOpenFileClick();
    void btnPrintClick();
    void btnCutClick();
    void SetData(const QByteArray &Data);

private:
    QByteArray FData;
};
