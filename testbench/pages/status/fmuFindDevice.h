#pragma once
// Page "Поиск устройства" of the group "Прочее": asks the driver to search for the register.

#include "testbench/shell/untPages.h"

class QPlainTextEdit;
class QPushButton;

class TfmFindDevice : public TPage {
    Q_OBJECT
public:
    explicit TfmFindDevice(QWidget *Parent = nullptr);

    void btnFindDeviceClick();

    QPlainTextEdit *Memo = nullptr;
    QPushButton *btnFindDevice = nullptr;
};
