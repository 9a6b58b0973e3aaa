#pragma once
// Page "НИ 2" of the group "Сервис": the tax inspector's short reports over a range of shifts
// or dates, with their totals, and the activation parameters of the journal (ЭКЛЗ).

#include "testbench/shell/untPages.h"

class QDateEdit;
class QLineEdit;
class TDriver;

class TfmTaxOfficer2 : public TPage {
    Q_OBJECT
public:
    explicit TfmTaxOfficer2(QWidget *Parent = nullptr);

    bool ConfirmNI();
    void ShowTotals(TDriver &Driver);
    void ShowActivation(TDriver &Driver);
    // After a failed call the answer's fields are emptied.
    void ClearPageIfFailed();

    QLineEdit *edtFirstSessionNumber = nullptr;
    QLineEdit *edtLastSessionNumber = nullptr;
    QDateEdit *dtpFirstSessionDate = nullptr;
    QDateEdit *dtpLastSessionDate = nullptr;
    QLineEdit *edtRegistrationNumber = nullptr;
    QLineEdit *edtSessionNumber = nullptr;
    QLineEdit *edtDate = nullptr;
    QLineEdit *edtEKLZNumber = nullptr;
    QLineEdit *edtSumm1 = nullptr;
    QLineEdit *edtSumm2 = nullptr;
    QLineEdit *edtSumm3 = nullptr;
    QLineEdit *edtSumm4 = nullptr;
};
