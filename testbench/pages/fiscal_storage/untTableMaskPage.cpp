/*
 * Implements the bit-mask page: the constructor makes a value field, one check box per TMaskBit
 * and the read and write buttons, recording each box with its bit in Boxes. Mask folds the checked
 * boxes into a number, and ShowMask spreads a number back over them. Both buttons work on row 1 of
 * the table and field given at construction.
 */
#include "testbench/pages/fiscal_storage/untTableMaskPage.h"

#include "common/LangUtils.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

using F = TField<TTableMaskPage>;
using B = TButton<TTableMaskPage>;

const B kButtons[] = {
    B("btnRead", N_("Прочитать")).Click(&TTableMaskPage::ReadClick),
    B("btnWrite", N_("Записать")).Click(&TTableMaskPage::WriteClick),
};

} // namespace

TTableMaskPage::TTableMaskPage(QWidget *Parent, const char *Title, const char *ValueCaption, int Table, int Field,
                               std::span<const TMaskBit> Bits)
    : TPage(Parent), FTable(Table), FField(Field)
{
    setWindowTitle(GetRes(Title));
    // The field accepts the full unsigned 32-bit range, matching the mask kept in quint32.
    const F fields[] = {F::Int(&TTableMaskPage::edtValue, "edtValue", ValueCaption, "0").Range(0, 0xFFFFFFFFLL)};
    auto *boxes = new QVBoxLayout;
    for (const TMaskBit &b : Bits) {
        auto *box = new QCheckBox(GetRes(b.Caption), this);
        box->setObjectName(QString::fromLatin1(b.Name));
        // A click rebuilds the value from every box, so the field then shows the boxes' mask
        // instead of adding one bit to whatever was typed.
        connect(box, &QCheckBox::clicked, this, [this] { edtValue->setText(QString::number(Mask())); });
        boxes->addWidget(box);
        Boxes.emplace_back(box, b.Bit);
    }
    SetPageLayout(this, Column({FieldRow(this, fields), boxes, ButtonRow(this, kButtons), Stretch()}));
}

quint32 TTableMaskPage::Mask() const
{
    // Each bit must be 0..31 for its shift to stay within quint32; two boxes with the same bit
    // merge into one.
    quint32 mask = 0;
    for (const auto &[box, bit] : Boxes)
        if (box->isChecked())
            mask |= 1u << bit;
    return mask;
}

void TTableMaskPage::ShowMask(quint32 Mask)
{
    edtValue->setText(QString::number(Mask));
    for (const auto &[box, bit] : Boxes) {
        // Blocks the box's signals while its state is set from the mask; e.g. mask 5 checks the
        // boxes for bits 0 and 2.
        const QSignalBlocker quiet(box);
        box->setChecked((Mask >> bit) & 1u);
    }
}

void TTableMaskPage::ReadClick()
{
    // The driver's int is reinterpreted as unsigned before the boxes take their bits.
    RunOperation([this] { ShowMask(static_cast<quint32>(Driver()->ReadTableInt(FTable, 1, FField))); });
}

void TTableMaskPage::WriteClick()
{
    // Writes the checked boxes, not the text in the value field; the cast keeps all 32 bits, so
    // bit 31 goes out as a negative int.
    RunOperation([this] { Driver()->WriteTableInt(FTable, 1, static_cast<int>(Mask()), FField); });
}
