#pragma once
// Page "CashControl" of the group "Прочее": listens on a TCP or UDP port and shows what a register
// sends to a CashControl system, counting the lines (packets) it receives.

#include "testbench/shell/untPages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TCashControlListener;

class TfmCashControl : public TPage {
    Q_OBJECT
public:
    explicit TfmCashControl(QWidget *Parent = nullptr);
    ~TfmCashControl() override;

    void btnOpenClick();
    void btnCloseClick();
    void btnClearClick();
    void btnSaveClick();

    qint64 PacketCount() const { return FPacketCount; }
    TCashControlListener &Listener() { return *FListener; }

    QComboBox *cbProtocol = nullptr;
    QLineEdit *edtPort = nullptr;
    QCheckBox *chkShowData = nullptr;
    QCheckBox *chkCP866 = nullptr;
    QLabel *lblPacketCount = nullptr;
    QPlainTextEdit *memData = nullptr;
    QPushButton *btnOpen = nullptr;
    QPushButton *btnClose = nullptr;

    // The most characters the data field keeps; the oldest go first.
    static constexpr int kMaxShownChars = 4 * 1024 * 1024;

private:
    void OnData(const QByteArray &Bytes, qint64 Lines);
    void ShowCount();
    void SetOpen(bool Open);

    TCashControlListener *FListener = nullptr;
    qint64 FPacketCount = 0;
    bool FShownCR = false; // the text shown last ended in CR
};
