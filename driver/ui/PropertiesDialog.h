#pragma once
// The driver's own settings dialog (ShowProperties): the connection, the password, the logical
// devices, a connection check and a device search. OK writes the choices into the driver object
// and its per-user settings; Cancel changes nothing.

#include <QDialog>

class TZelmar;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace zelmar {

class PropertiesDialog : public QDialog {
    Q_OBJECT
public:
    explicit PropertiesDialog(TZelmar &driver, QWidget *parent = nullptr);

    // Writes the dialog's choices into Driver and saves them; false when saving failed.
    bool apply();
    // Checks the link set in the dialog; shows and returns the result code.
    int checkConnection();
    // Searches the serial ports; a register found selects its port and rate.
    int searchDevice();

    void accept() override;

    QComboBox *cbConnectionType = nullptr;
    QComboBox *cbComNumber = nullptr;
    QComboBox *cbBaudRate = nullptr;
    QLabel *lblPortPath = nullptr;
    QLineEdit *edtIPAddress = nullptr;
    QLineEdit *edtComputerName = nullptr;
    QCheckBox *chkUseIPAddress = nullptr;
    QSpinBox *seTCPPort = nullptr;
    QSpinBox *seTimeout = nullptr;
    QSpinBox *seTCPConnectionTimeout = nullptr;
    QLineEdit *edtPassword = nullptr;
    QListWidget *lstLogicalDevices = nullptr;
    QLineEdit *edtLDName = nullptr;
    QPushButton *btnAddLD = nullptr;
    QPushButton *btnDeleteLD = nullptr;
    QPushButton *btnActivateLD = nullptr;
    QPushButton *btnCheck = nullptr;
    QPushButton *btnSearch = nullptr;
    QLabel *lblResult = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void createControls();
    void loadFromDriver();
    // The dialog's connection choices written into D.
    void writeConnection(TZelmar &d) const;
    void updateControls();
    void fillLogicalDevices();
    void addLogicalDevice();
    void deleteLogicalDevice();
    void activateLogicalDevice();
    void showResult(const TZelmar &d);

    TZelmar &m_driver;
};

} // namespace zelmar

// ShowProperties: runs the dialog modally on the user-interface thread; elsewhere, or without
// a graphical application, returns kNoUserInterface.
int ShowPropertiesDialog(TZelmar &driver);
