/*
 * Builds the "Печать реквизитов" page from the generic mask page. It passes table 17, field 12 and
 * one check box for each bit from 0 to 18. The base class reads, shows and writes the mask, so
 * this file only picks which bits appear and how they are labelled.
 */
#include "testbench/pages/fiscal_storage/fmuPrintCheckAttributeParams.h"

#include "common/LangUtils.h"

namespace {

constexpr int kTable = 17;
constexpr int kField = 12;

// The bits run without gaps, and each box name ends in its bit number. Some bits ask the register
// to print an attribute and others to leave it out, as their captions say.
const TMaskBit kBits[] = {
    {0, "chkAttribute0", N_("(1048) Наименование пользователя")},
    {1, "chkAttribute1", N_("(1009) Адрес расчетов")},
    {2, "chkAttribute2", N_("(1178) Место расчетов")},
    {3, "chkAttribute3", N_("(1117) Эл. почта отправителя")},
    {4, "chkAttribute4", N_("(1008) Тел. или адр. покупателя")},
    {5, "chkAttribute5", N_("(1212) Признак предмета расчета")},
    {6, "chkAttribute6", N_("(1060) Не печатать сайт ФНС")},
    {7, "chkAttribute7", N_(" (1102, 1103, 1104, 1105, 1106, 1107) Не печатать налог на весь чек целиком")},
    {8, "chkAttribute8", N_(" (1199, 1200) Не печатать ставку и сумму НДС за предмет расчета")},
    {9, "chkAttribute9", N_("(1227) Не печатать наименование покупателя")},
    {10, "chkAttribute10", N_(" (1222, 1223, 1005, 1016, 1026, 1044, 1073, 1074, 1075) Не печатать признак и данные агента по предмету расчета")},
    {11, "chkAttribute11", N_(" (1224, 1171, 1225, 1226) Не печатать данные и ИНН поставщика")},
    {12, "chkAttribute12", N_("(1229) Не печатать акциз")},
    {13, "chkAttribute13", N_("(1230) Не печатать код страны происхождения")},
    {14, "chkAttribute14", N_("(1038, 1042) Печатать номер смены и номер чека в смене")},
    {15, "chkAttribute15", N_(" (2106) Не печатать результат проверки КТ")},
    {16, "chkAttribute16", N_("(1055) Печатать СНО на 6, 7 и 9 форматах чека")},
    {17, "chkAttribute17", N_("(1208) (ФФД 1.2) Не печатать меру количества предмета расчета")},
    {18, "chkAttribute18", N_("(1228) (ФФД 1.2) Печатать ИНН покупателя")},
};

} // namespace

TfmPrintCheckAttributeParams::TfmPrintCheckAttributeParams(QWidget *Parent)
    : TTableMaskPage(Parent, N_("Печать реквизитов"), N_("Значение Т17 П12:"), kTable, kField, kBits)
{
}
