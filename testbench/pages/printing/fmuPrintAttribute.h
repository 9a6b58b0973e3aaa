#pragma once
// Page "Реквизиты" of the group "Печать текста": one attribute printed by number, or every
// number from 0 to 255 with a blank value.

#include "testbench/shell/untPages.h"

class QLineEdit;
class QPlainTextEdit;

class TfmPrintAttribute : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintAttribute(QWidget *Parent = nullptr);

    QLineEdit *edtAttributeNumber = nullptr;
    QPlainTextEdit *memAttributeValue = nullptr;

    void btnPrintAllAttributesClick();
};
