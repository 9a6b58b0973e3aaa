#pragma once
// Page "Обнуление" of the group "Сервис": the general reset of the totals, the technological
// reset and the initialisation of the non-volatile memory.

#include "testbench/shell/untPages.h"

class TfmResetSettings : public TPage {
    Q_OBJECT
public:
    explicit TfmResetSettings(QWidget *Parent = nullptr);
};
