/*
 * Declares the logical-device page. Its widgets are public pointers, null until the constructor
 * builds them, because the tables in the .cpp take member pointers to them from namespace scope,
 * which private members would not allow.
 */
#pragma once
// Page "ЛУ" of the group "Прочее": the driver's logical devices, named connection profiles.

#include "testbench/shell/untPages.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TfmLogicDevice : public TPage {
    Q_OBJECT
public:
    explicit TfmLogicDevice(QWidget *Parent = nullptr);

    // Public for the same reason: the field table hands its address to the side button.
    void btnBrowseComputerClick();

    QLineEdit *edtLDName = nullptr;
    QComboBox *cbComNumber = nullptr;
    QComboBox *cbBaudRate = nullptr;
    QLineEdit *edtComputerName = nullptr;
    QPushButton *btnBrowseComputer = nullptr;
    QSpinBox *seTimeout = nullptr;
    QSpinBox *seLDNumber = nullptr;
    QSpinBox *seLDIndex = nullptr;
    QLineEdit *edtLDCount = nullptr;
    QPushButton *btnAddLD = nullptr;
    QPushButton *btnDeleteLD = nullptr;
    QPushButton *btnGetCountLD = nullptr;
    QPushButton *btnEnumLD = nullptr;
    QPushButton *btnSetParamLD = nullptr;
    QPushButton *btnGetParamLD = nullptr;
    QPushButton *btnSetActiveLD = nullptr;
    QPushButton *btnGetActiveLD = nullptr;
};
