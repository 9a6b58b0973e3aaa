#pragma once
// Page "Прошивка" of the group "Сервис": hands a firmware file to the driver, which transfers it
// to the register in the background (DFU or XMODEM). Safety checks come first, each of which can
// stop the update after a warning; while the update runs the page shows its state three times a
// second.

#include "testbench/shell/untPages.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;
class TDriver;

// True when the fiscal storage's firmware suits the formats 1.2 (the markers are exact).
bool IsFNCompatibleToFFD12(const QString &FNSoftVersion);

class TfmFirmwareUpdate : public TPage {
    Q_OBJECT
public:
    explicit TfmFirmwareUpdate(QWidget *Parent = nullptr);

    static constexpr int kStatusIntervalMs = 300;
    static constexpr int kStatusRunning = 1;

    void ChooseFileClick();
    void StartClick();
    // The status timer's step: shows the driver's state; stops once the update no longer runs.
    void TimerTimer();
    bool Polling() const;

    QLineEdit *edtFileName = nullptr;
    QComboBox *cbUpdateFirmwareMethod = nullptr;
    QLineEdit *edtStatus = nullptr;
    QPushButton *btnFileName = nullptr;

private:
    // The checks before the update; false when it must not start.
    bool CheckConnection(TDriver &Driver);
    bool CheckFiscalStorage(TDriver &Driver);
    bool CheckShift(TDriver &Driver);

    QTimer *FTimer = nullptr;
};
