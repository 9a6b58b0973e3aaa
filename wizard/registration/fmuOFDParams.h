#pragma once
// "Настройки ОФД": the OFD the register sends its documents to (server, port, name, web
// address, taxpayer number), the tax authority's web address, the marking-code server and the
// receipts' sender e-mail, with templates that fill all nine at once. Next keeps them in the
// registration parameters; nothing is written to the register here. The same page starts the
// OFD link set-up pass, after which the network pages use the stored values.

#include "wizard/frame/ParamPage.h"
#include "wizard/registration/untOFDTemplates.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace wizard {

class TfmOFDParams : public TParamPage {
    Q_OBJECT
public:
    explicit TfmOFDParams(QWidget *Parent = nullptr);
    void Shown() override;
    void Next() override;

    // The nine fields as a template, and back.
    TOFDTemplate FieldValues() const;
    void SetFieldValues(const TOFDTemplate &Values);

    void cbTemplatesChange();
    void btnOpenTemplateClick();
    void btnSaveTemplateClick();

    QLineEdit *edtOFDServer = nullptr;
    QLineEdit *edtOFDPort = nullptr;
    QLineEdit *edtOFDName = nullptr;
    QLineEdit *edtOFDUrl = nullptr;
    QLineEdit *edtINNOFD = nullptr;
    QLineEdit *edtTaxOfficeURL = nullptr;
    QLineEdit *edtServerKM = nullptr;
    QLineEdit *edtPortKM = nullptr;
    QLineEdit *edtSenderEmail = nullptr;
    QLabel *lblServerKM = nullptr;
    QLabel *lblPortKM = nullptr;
    QComboBox *cbTemplates = nullptr;
    QPushButton *btnOpenTemplate = nullptr;
    QPushButton *btnSaveTemplate = nullptr;

private:
    void FillTemplates();
    void FillFields();
    void LoadTemplate(const QString &FileName);

    TOFDTemplate FDefaults;
};

} // namespace wizard
