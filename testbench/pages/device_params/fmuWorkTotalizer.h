#pragma once
// Page "Операционные регистры" of the group "Параметры устройства": all operation registers,
// with the pairs of 16-bit registers that hold one 32-bit count joined.

#include "testbench/pages/device_params/untRegisterListing.h"
#include "testbench/shell/untPages.h"

#include <memory>

class QPlainTextEdit;
class QPushButton;

class TfmWorkTotalizer : public TPage {
    Q_OBJECT
public:
    explicit TfmWorkTotalizer(QWidget *Parent = nullptr);

    void btnReadAllClick();
    void btnStopClick() { FListing->Stop(); }

    QPlainTextEdit *Memo = nullptr;
    QPushButton *btnStop = nullptr;

private:
    std::unique_ptr<TRegisterListing> FListing;
};

// The 32-bit count of a pair: the high word above the low one, as a signed number.
int JoinedCount(int Low, int High);
