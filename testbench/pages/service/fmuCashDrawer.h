#pragma once
// Page "Денежный ящик" of the group "Сервис": opens a cash drawer of the register.

#include "testbench/shell/untPages.h"

class QLineEdit;

class TfmCashDrawer : public TPage {
    Q_OBJECT
public:
    explicit TfmCashDrawer(QWidget *Parent = nullptr);

    QLineEdit *edtDrawerNumber = nullptr;
};
