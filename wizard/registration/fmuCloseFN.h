#pragma once
// "Закрытие архива ФН": the first page takes the cashier who closes the fiscal storage, the
// second closes it as it is shown and, in X5 mode, saves the customer's closing report.

#include "wizard/frame/ParamPage.h"
#include "wizard/registration/untRegParams.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace wizard {

class TfmBeforeCloseFN : public TParamPage {
    Q_OBJECT
public:
    explicit TfmBeforeCloseFN(QWidget *Parent = nullptr);
    void Shown() override;
    void Next() override;

    QLineEdit *edtCashier = nullptr;
};

class TfmCloseFN : public TParamPage {
    Q_OBJECT
public:
    explicit TfmCloseFN(QWidget *Parent = nullptr);
    void Shown() override;
    void Next() override;
    void btnSaveX5Click();

    QLabel *lblStatus = nullptr;
    QLabel *lblFactoryCode = nullptr;
    QLineEdit *edtFactoryCode = nullptr;
    QPushButton *btnSaveX5 = nullptr;
    // What the X5 closing report holds, after a successful closing in X5 mode.
    TX5CloseFNRec CloseRec;
};

} // namespace wizard
