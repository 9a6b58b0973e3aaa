#pragma once
// Page "КТ" of the group "ФН чеки (ФФД 1.05-1.2)": the product code of the position being sold,
// of a chosen type, handed to the register for the fiscal data format 1.05.

#include "testbench/shell/untPages.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

class TfmFNKTN : public TPage {
    Q_OBJECT
public:
    explicit TfmFNKTN(QWidget *Parent = nullptr);
    void UpdatePage() override;

    // The GTIN field and the data's caption follow the chosen type.
    void UpdateType();
    void btnFNSendItemCodeDataClick();

    QComboBox *cbMarkingType = nullptr;
    QLineEdit *edtGTIN = nullptr;
    QPlainTextEdit *memBarcode = nullptr;
    QRadioButton *rbASCII = nullptr, *rbHEX = nullptr;
    QLabel *lblDataInfo = nullptr;
};
