/*
 * Builds the "Минимизация ЭФ" page from the generic mask page. It passes the table and field
 * numbers and a list of bits, each with a check box name and a caption, and leaves reading,
 * showing and writing the mask to the base class.
 */
#include "testbench/pages/fiscal_storage/fmuMinimizeEF.h"

#include "common/LangUtils.h"

namespace {

constexpr int kTable = 17;
constexpr int kField = 28;

// Bits 6 to 9 get no box here. Bit 4 drops tag 1200 and bit 12 adds it.
const TMaskBit kBits[] = {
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

TfmMinimizeEF::TfmMinimizeEF(QWidget *Parent)
    : TTableMaskPage(Parent, N_("Минимизация ЭФ"), N_("Значение Т17 П28:"), kTable, kField, kBits)
{
}
