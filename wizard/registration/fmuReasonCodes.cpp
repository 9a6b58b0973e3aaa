/*
 * Dialog with one check box per reason code from RegistrationReasonCodeExBits, converting between
 * the boxes and a 32-bit mask. SetCode and GetCode both walk FBoxes, which pairs each box with its
 * bit in list order.
 */
#include "wizard/registration/fmuReasonCodes.h"

#include "common/CodeTable.h"
#include "common/FNCodeTables.h"
#include "wizard/registration/RegTexts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace wizard {

TfmReasonCodes::TfmReasonCodes(QWidget *Parent) : QDialog(Parent)
{
    setWindowTitle(RegRes(N_("Коды причин изменения сведений о ККТ")));
    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    for (const TBitText &row : RegistrationReasonCodeExBits()) {
        // Labels count from 1 while bits count from 0: bit 0 is shown as "1. ..." and its object
        // name is chkReason0.
        auto *box = new QCheckBox(QStringLiteral("%1. %2").arg(QString::number(row.Bit + 1), BitLabel(row)), list);
        box->setObjectName(QStringLiteral("chkReason%1").arg(row.Bit));
        listLayout->addWidget(box);
        FBoxes.push_back({row.Bit, box});
    }
    listLayout->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);
    resize(760, 520);
}

void TfmReasonCodes::SetCode(quint32 Code)
{
    // Every Bit must be in 0..31, since shifting a 32-bit value further is undefined. For example,
    // Code 0x5 ticks the boxes for bits 0 and 2 and clears all the others. Set bits that have no
    // box are dropped, so GetCode after SetCode can return fewer bits.
    for (const TBox &b : FBoxes)
        b.Box->setChecked(((Code >> b.Bit) & 1u) != 0);
}

quint32 TfmReasonCodes::GetCode() const
{
    quint32 code = 0;
    for (const TBox &b : FBoxes)
        if (b.Box->isChecked())
            code |= 1u << b.Bit;
    return code;
}

} // namespace wizard
