#pragma once
// Page "Изображение" of the group "Печать графики": a bitmap opened, made black and white,
// loaded into the register's graphics memory row by row, in blocks, at once or into the 512
// buffer, and printed by range, enlarged or from the 512 buffer.

#include "testbench/shell/untPages.h"

#include <QImage>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSpinBox;
class TDriver;

class TfmPrintImage : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintImage(QWidget *Parent = nullptr);

    QLineEdit *edtImageSize = nullptr;
    QComboBox *cbGraphBuffer = nullptr;
    QLineEdit *edtFirstLineNumber = nullptr;
    QLineEdit *edtLastLineNumber = nullptr;
    QSpinBox *seVertScale = nullptr;
    QSpinBox *seHorizScale = nullptr;
    QCheckBox *chkUseReceiptRibbon = nullptr;
    QCheckBox *chkUseJournalRibbon = nullptr;
    QCheckBox *chkUseSlipDocument = nullptr;
    QCheckBox *chkDelayedPrint = nullptr;
    QCheckBox *chkUseSlipCheck = nullptr;
    QLabel *imgPicture = nullptr;
    QProgressBar *pbProgress = nullptr;

    void btnOpenClick();
    void btnMonochrome1Click();
    void btnMonochrome2Click();
    void btnLoadClick();
    void btnLoadExClick();
    void btnLoadWideClick();
    void btnLoad512Click();

    // The picture the page holds (none until one is opened).
    const QImage &Picture() const { return FPicture; }
    void SetPicture(const QImage &Picture);
    // Opens a bitmap file as "Открыть файл" does after its dialog.
    void OpenPicture(const QString &FileName);

private:
    // A load in the page's frame: nothing without a picture; the progress bar shown meanwhile.
    void RunLoad(const std::function<void(TDriver &)> &Load);
    // After a failed call: true when the user wants to go on.
    bool ContinueExecution(TDriver &Driver);
    void LoadBlocks(TDriver &Driver);
    int FirstLine() const;

    QImage FPicture;
};
