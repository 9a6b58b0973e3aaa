#pragma once
// Page "НИ" of the group "Сервис": the tax inspector fiscalises the register, reads the
// fiscalisation parameters and the range of shifts and dates in the fiscal memory, prints the
// fiscal reports over a range and the operational report. The inspector's new password is a
// secret: its field is never saved with the page's settings.

#include "testbench/shell/untPages.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class TDriver;

class TfmTaxOfficer : public TPage {
    Q_OBJECT
public:
    explicit TfmTaxOfficer(QWidget *Parent = nullptr);

    // The questions before a button goes on: the inspector's password (only on a register with
    // the inspector's lock), and before a fiscalisation, which cannot be undone.
    bool ConfirmNI();
    bool ConfirmFiscalization();
    void ShowFiscalization(TDriver &Driver);
    void ShowParameters(TDriver &Driver);
    // After a failed call the fields of its answer are emptied.
    void ClearFiscalizationIfFailed();
    void ClearParametersIfFailed();

    QLineEdit *edtNewPasswordTI = nullptr;
    QLineEdit *edtRNM = nullptr;
    QLineEdit *edtINN = nullptr;
    QLineEdit *edtRegistrationNumber = nullptr;
    QLineEdit *edtFreeRegistration = nullptr;
    QLineEdit *edtSessionNumber = nullptr;
    QLineEdit *edtDate = nullptr;
    QLineEdit *edtFirstSessionNumber = nullptr;
    QLineEdit *edtLastSessionNumber = nullptr;
    QDateEdit *dtpFirstSessionDate = nullptr;
    QDateEdit *dtpLastSessionDate = nullptr;
    QComboBox *cbReportType = nullptr;
};
