#pragma once
// Page "Печать реквизитов" of the group "Параметры устройства": the mask in table 17, row 1,
// field 12 that decides which attributes the register prints on its receipts.

#include "testbench/pages/fiscal_storage/untTableMaskPage.h"

class TfmPrintCheckAttributeParams : public TTableMaskPage {
    Q_OBJECT
public:
    explicit TfmPrintCheckAttributeParams(QWidget *Parent = nullptr);
};
