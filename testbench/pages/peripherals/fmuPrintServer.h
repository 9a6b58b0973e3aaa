#pragma once
// Page "Сервер печати" of the group "Прочее": connects the driver to a print server on another
// computer, takes and releases serial ports there, creates and releases the driver object.

#include "testbench/shell/untPages.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class TfmPrintServer : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintServer(QWidget *Parent = nullptr);

    void UpdatePage() override;

    void btnBrowseComputerClick();
    void btnCreateDriverClick();
    void btnFreeDriverClick();

    QLineEdit *edtComputerName = nullptr;
    QPushButton *btnBrowseComputer = nullptr;
    QComboBox *cbComNumber = nullptr;
};
