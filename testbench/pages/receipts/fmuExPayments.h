#pragma once
// The two "Доп. типы оплаты" dialogs: amounts of the further payment types, kept between runs.
// TfmExPayments2 holds payments 5 to 16 for the receipt page's extended closing, TfmExPayments
// payments 3 to 13 for the fiscal-storage operations page.
//
// Each dialog is made once, when the bench starts, with the main window as its owner; it
// restores its fields from the bench's settings and reads them at once, so its values are valid
// even if it is never opened. A stored field that does not read as an amount gives 0 for that
// payment and keeps its text (OK then names the field's error). "OK" reads the fields again;
// closing the dialog any other way keeps the values of the last reading. The fields are saved
// when the dialog goes.

#include "driver/core/TZelmar.h"
#include "testbench/shell/untPages.h"

#include <QDialog>
#include <map>
#include <vector>

class QLineEdit;
class QPushButton;

class TfmExPaymentsBase : public QDialog, public TBaseForm {
    Q_OBJECT
public:
    ~TfmExPaymentsBase() override;

    // Reads every field into its payment; a field that does not read raises its error.
    void UpdateObject();
    // The value of payment Number (First..Last); 0 for others.
    Currency Value(int Number) const;
    int First() const { return FFirst; }
    int Last() const { return FLast; }
    QLineEdit *Field(int Number) const;
    QPushButton *btnOK = nullptr;

protected:
    TfmExPaymentsBase(const char *Name, int First, int Last, QWidget *Owner);

private:
    void btnOKClick();
    void LoadParams();
    void SaveParams();

    int FFirst;
    int FLast;
    std::vector<QLineEdit *> FFields;
    std::map<int, Currency> FValues;
};

class TfmExPayments2 : public TfmExPaymentsBase {
    Q_OBJECT
public:
    explicit TfmExPayments2(QWidget *Owner = nullptr);
};

class TfmExPayments : public TfmExPaymentsBase {
    Q_OBJECT
public:
    explicit TfmExPayments(QWidget *Owner = nullptr);
};

// The dialogs of the bench: made with Owner the first time (the main window at start-up).
TfmExPayments2 *fmExPayments2(QWidget *Owner = nullptr);
TfmExPayments *fmExPayments(QWidget *Owner = nullptr);
