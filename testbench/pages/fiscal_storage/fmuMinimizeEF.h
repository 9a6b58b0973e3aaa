#pragma once
// Page "Минимизация ЭФ" of the group "Параметры устройства": the mask in table 17, row 1, field
// 28 that tells the register which attributes to leave out of (or add to) the electronic form
// of its documents, one check box per bit.

#include "testbench/shell/untPages.h"

#include <vector>

class QCheckBox;
class QLineEdit;

class TfmMinimizeEF : public TPage {
    Q_OBJECT
public:
    explicit TfmMinimizeEF(QWidget *Parent = nullptr);

    void ReadClick();
    void WriteClick();
    // The mask of the checked boxes.
    quint32 Mask() const;
    // Shows a mask in the value field and the boxes, without the boxes' click handling.
    void ShowMask(quint32 Mask);

    QLineEdit *edtValue = nullptr;
    // The boxes with the bit each one stands for.
    std::vector<std::pair<QCheckBox *, int>> Boxes;
};
