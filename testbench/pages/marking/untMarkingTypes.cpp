/*
 * Names a product code by its type code and, only for a GS1 DataMatrix code, adds the name of its
 * kind after a colon. Both lookups go through CodeToText with GetRes.
 */
#include "testbench/pages/marking/untMarkingTypes.h"

#include "common/CodeTable.h"
#include "common/LangUtils.h"
#include "common/gs1_parser.h"

namespace {

constexpr TCodeText kTypes[] = {
    {kCodeGS1DataMatrix, N_("Код GS1 Data Matrix")},
    {kCodeEAN8, N_("Код EAN-8, UPC-E")},
    {kCodeEAN13, N_("Код EAN-13, UPC-A")},
    {kCodeITF14, N_("Код ITF-14")},
    {kCodeFur, N_("Код мехового изделия")},
    {20232, N_("ОСУ EAN-8")},
    {20237, N_("ОСУ EAN-13")},
    {20238, N_("ОСУ GTIN ITF14")},
    {50452, N_("Код EGAIS 2.0 PDF14")},
    {50462, N_("Код EGAIS 3.0 Data Matrix")},
    {0, N_("Нераспознанный код")},
};

constexpr TCodeText kKinds[] = {
    {0, N_("КМ-88")},
    {1, N_("Симметричный")},
    {2, N_("Табачный")},
    {3, N_("КМ-44")},
    {255, N_("GS-1 без маркировки")},
};

} // namespace

QString MarkingTypeexToStr(qint64 Kind) { return CodeToText(kKinds, Kind, "", GetRes); }

// Example: Type kCodeGS1DataMatrix with Kind 3 gives "Код GS1 Data Matrix: КМ-44". Any other type
// ignores Kind, and a type missing from kTypes gives "Неизвестный тип".
QString MarkingTypeToStr(qint64 Type, qint64 Kind)
{
    const QString text = CodeToText(kTypes, Type, N_("Неизвестный тип"), GetRes);
    return Type == kCodeGS1DataMatrix ? text + QStringLiteral(": ") + MarkingTypeexToStr(Kind) : text;
}
