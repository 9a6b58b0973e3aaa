#pragma once
// Page "Клише" of the group "Печать текста": a document title with the register's through
// number, the cliché, the advertising text and the end of a document.

#include "testbench/shell/untPages.h"

class QCheckBox;
class QLineEdit;

class TfmPrintHeader : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintHeader(QWidget *Parent = nullptr);

    QLineEdit *edtDocumentName = nullptr;
    QLineEdit *edtDocumentNumber = nullptr;
    QLineEdit *edtOpenDocumentNumber = nullptr;
    QCheckBox *chkFinishDocumentMode = nullptr;

    void btnPrintDocumentTitleClick();
};
