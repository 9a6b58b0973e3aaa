#pragma once
// Page "Денежные регистры" of the group "Параметры устройства": all cash registers, all
// extended cash registers, and the registers brought in line with the fiscal storage's counters.

#include "testbench/pages/device_params/untRegisterListing.h"
#include "testbench/shell/untPages.h"

#include <memory>

class QPlainTextEdit;
class QPushButton;

class TfmCashTotalizer : public TPage {
    Q_OBJECT
public:
    explicit TfmCashTotalizer(QWidget *Parent = nullptr);

    void btnReadCashRegsClick();
    void btnReadExRegsClick();
    void btnStopClick() { FListing->Stop(); }

    QPlainTextEdit *Memo = nullptr;
    QPushButton *btnStop = nullptr;

private:
    std::unique_ptr<TRegisterListing> FListing;
};

// The value an extended register's line shows: a count as a whole number, an amount as such.
QString ExRegisterValueText(TDriver &Driver, int Number, qint64 Content);
