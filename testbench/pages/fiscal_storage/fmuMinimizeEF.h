#pragma once
// Page "Минимизация ЭФ" of the group "Параметры устройства": the mask in table 17, row 1, field
// 28 that tells the register which attributes to leave out of (or add to) the electronic form
// of its documents, one check box per bit.

#include "testbench/pages/fiscal_storage/untTableMaskPage.h"

class TfmMinimizeEF : public TTableMaskPage {
    Q_OBJECT
public:
    explicit TfmMinimizeEF(QWidget *Parent = nullptr);
};
