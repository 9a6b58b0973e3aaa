#pragma once
// Page "Изображение из файла" of the group "Печать графики": the driver loads a bitmap file
// into the graphics memory itself, and the lines it took are printed.

#include "testbench/shell/untPages.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class TfmPrintImage2 : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintImage2(QWidget *Parent = nullptr);

    QLineEdit *edtFileName = nullptr;
    QCheckBox *chkCenterImage = nullptr;
    QCheckBox *chkShowProgress = nullptr;
    QLineEdit *edtFirstLineNumber = nullptr;
    QLineEdit *edtLastLineNumber = nullptr;
    QCheckBox *chkUseReceiptRibbon = nullptr;
    QCheckBox *chkUseJournalRibbon = nullptr;
    QCheckBox *chkUseSlipDocument = nullptr;
    QCheckBox *chkDelayedPrint = nullptr;
    QCheckBox *chkUseSlipCheck = nullptr;
    QLabel *imgPreview = nullptr;

    void btnOpenClick();
    void btnLoadImageClick();
    void ShowPreview();
};
