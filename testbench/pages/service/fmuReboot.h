#pragma once
// Page "Перезагрузка" of the group "Сервис": restarts the register.

#include "testbench/shell/untPages.h"

class TfmReboot : public TPage {
    Q_OBJECT
public:
    explicit TfmReboot(QWidget *Parent = nullptr);
};
