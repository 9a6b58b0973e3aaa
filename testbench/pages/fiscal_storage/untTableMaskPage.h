#pragma once
// A page that edits one bit mask of the register's settings tables, one check box per bit:
// "Прочитать" reads the cell and shows it (the boxes take their bits without their click
// handling), "Записать" writes the mask of the checked boxes, and clicking a box puts that mask
// into the value field.

#include "testbench/shell/untPages.h"

#include <span>
#include <vector>

class QCheckBox;
class QLineEdit;

struct TMaskBit {
    int Bit;
    const char *Name;    // the box's object name
    const char *Caption; // from the catalogue
};

class TTableMaskPage : public TPage {
    Q_OBJECT
public:
    void ReadClick();
    void WriteClick();
    // The mask of the checked boxes.
    quint32 Mask() const;
    // Shows a mask in the value field and the boxes, without the boxes' click handling.
    void ShowMask(quint32 Mask);

    QLineEdit *edtValue = nullptr;
    // The boxes with the bit each one stands for.
    std::vector<std::pair<QCheckBox *, int>> Boxes;

protected:
    TTableMaskPage(QWidget *Parent, const char *Title, const char *ValueCaption, int Table, int Field,
                   std::span<const TMaskBit> Bits);

private:
    int FTable;
    int FField;
};
