#include "testbench/pages/fiscal_storage/fmuMinimizeEF.h"

#include "common/LangUtils.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

using F = TField<TfmMinimizeEF>;
using B = TButton<TfmMinimizeEF>;

constexpr int kTable = 17;
constexpr int kField = 28;

const F kFields[] = {
    F::Int(&TfmMinimizeEF::edtValue, "edtValue", N_("Значение Т17 П28:"), "0").Range(0, 0xFFFFFFFFLL),
};

const B kButtons[] = {
    B("btnRead", N_("Прочитать")).Click(&TfmMinimizeEF::ReadClick),
    B("btnWrite", N_("Записать")).Click(&TfmMinimizeEF::WriteClick),
};

struct TBitBox {
    int Bit;
    const char *Name;
    const char *Caption;
};

const TBitBox kBits[] = {
    {0, "chbBit0", N_("Не формировать тег 1048  \"Наименование пользователя\"")},
    {1, "chbBit1", N_("Не формировать тег 1018 \"ИНН пользователя\"")},
    {2, "chbBit2", N_("Не формировать тег 1009 \"Адрес расчетов\"")},
    {3, "chbBit3", N_("Не формировать тег 1187 \"Место расчетов\"")},
    {4, "chbBit4", N_("Не формировать тег 1200 \"Сумма НДС за предмет расчета\"")},
    {5, "chbBit5", N_("Не формировать автоматически тег 1212 \"Признак предмета расчета\" (только для ФФД 1.05)")},
    {10, "chbBit10", N_("Не формировать тег 1199 \"Ставка НДС\"")},
    {11, "chbBit11", N_("Не формировать тег 1060 \"Адрес сайта ФНС\"")},
    {12, "chbBit12", N_("Формировать тег 1200 \"Сумма НДС за предмет расчета\"")},
};

} // namespace

TfmMinimizeEF::TfmMinimizeEF(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Минимизация ЭФ"));
    auto *boxes = new QVBoxLayout;
    for (const TBitBox &b : kBits) {
        auto *box = new QCheckBox(GetRes(b.Caption), this);
        box->setObjectName(QString::fromLatin1(b.Name));
        connect(box, &QCheckBox::clicked, this, [this] { edtValue->setText(QString::number(Mask())); });
        boxes->addWidget(box);
        Boxes.emplace_back(box, b.Bit);
    }
    SetPageLayout(this, Column({FieldRow(this, kFields), boxes, ButtonRow(this, kButtons), Stretch()}));
}

quint32 TfmMinimizeEF::Mask() const
{
    quint32 mask = 0;
    for (const auto &[box, bit] : Boxes)
        if (box->isChecked())
            mask |= 1u << bit;
    return mask;
}

void TfmMinimizeEF::ShowMask(quint32 Mask)
{
    edtValue->setText(QString::number(Mask));
    for (const auto &[box, bit] : Boxes) {
        const QSignalBlocker quiet(box);
        box->setChecked((Mask >> bit) & 1u);
    }
}

void TfmMinimizeEF::ReadClick()
{
    RunOperation([this] { ShowMask(static_cast<quint32>(Driver()->ReadTableInt(kTable, 1, kField))); });
}

void TfmMinimizeEF::WriteClick()
{
    RunOperation([this] { Driver()->WriteTableInt(kTable, 1, static_cast<int>(Mask()), kField); });
}
