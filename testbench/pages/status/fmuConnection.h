#pragma once
// Page "Связь" of the group "Прочее": the connection parameters, connect and disconnect, the
// register's own exchange parameters, and the waits.

#include "testbench/shell/untPages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TfmConnection : public TPage {
    Q_OBJECT
public:
    explicit TfmConnection(QWidget *Parent = nullptr);

    void UpdatePage() override;

    void chkConnectedClick();

    QComboBox *cbCOMNumber = nullptr;
    QComboBox *cbBaudRate = nullptr;
    QSpinBox *seTimeout = nullptr;
    QComboBox *cbPortNumber = nullptr;
    QLabel *lblTCPPortCode = nullptr;
    QSpinBox *seTCPPortCode = nullptr;
    QLabel *lblTCPPortReal = nullptr;
    QLineEdit *edtTCPPortReal = nullptr;
    QSpinBox *seConnectionTimeout = nullptr;
    QCheckBox *chkConnected = nullptr;
    QPushButton *btnConnect = nullptr;
    QPushButton *btnDisconnect = nullptr;
    QPushButton *btnGetExchangeParam = nullptr;
    QPushButton *btnSetExchangeParam = nullptr;
    QPushButton *btnWaitConnection = nullptr;
    QPushButton *btnWaitForPrinting = nullptr;
    QPushButton *btnWaitForCheckClose = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    // Fills the fields from the driver (each time the form is shown).
    void FormShow();
    // The TCP port fields are live only for the TCP socket interface.
    void cbPortNumberChange();
};
