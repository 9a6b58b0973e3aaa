#pragma once
// Page "Теги ОФД" of the group "ФН чеки (ФФД 1.05-1.2)": any single tag of a chosen type, sent
// for the document or bound to the current operation, and a tag's description from the driver.

#include "testbench/shell/untPages.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QTimeEdit;
class TDriver;

class TfmFNTag : public TPage {
    Q_OBJECT
public:
    explicit TfmFNTag(QWidget *Parent = nullptr);
    void UpdatePage() override;

    // Enables the value fields the chosen type takes.
    void UpdateControls();
    // Writes the tag: number, type, then each enabled value field.
    void UpdateDrvObject(TDriver &Driver);

    void btnSendTagClick();
    void btnSendTagOperationClick();
    void btnNowClick();
    void btnDescriptionClick();

    QLineEdit *edtTagNumber = nullptr;
    QComboBox *cbTagType = nullptr;
    QLineEdit *edtTagValueStr = nullptr, *edtTagValueInt = nullptr, *edtTagVAlueFVLN = nullptr, *edtTagValueLength = nullptr,
              *edtTagValueBin = nullptr, *edtTagDescription = nullptr;
    QDateEdit *dtPickerDate = nullptr;
    QTimeEdit *dtPickerTime = nullptr;
};
