#pragma once
// Page "Загрузчик" of the group "Параметры устройства": the version of the register's boot loader.

#include "testbench/shell/untPages.h"

class QLineEdit;

class TfmLoader : public TPage {
    Q_OBJECT
public:
    explicit TfmLoader(QWidget *Parent = nullptr);

    QLineEdit *edtLoaderVersion = nullptr;
};
