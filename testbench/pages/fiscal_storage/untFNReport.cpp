/*
 * Builds the report lines for the fiscal storage pages: a life-state value spelled out bit by bit,
 * the fields of a found document chosen by its document type, and registration data whose masks
 * are listed one flag line per labelled bit. Each Add function appends to a TReportLines in call
 * order. The anonymous helpers give the shared date, number and fiscal sign lines and turn a mask
 * into flag lines. Document types 1 and 11 share the registration block. Amounts and dates pass
 * through the two formatting helpers defined here.
 */
#include "testbench/pages/fiscal_storage/untFNReport.h"

#include "common/DateText.h"
#include "common/FNCodeTables.h"
#include "common/LangUtils.h"
#include "common/NumberText.h"
#include "common/ReportLines.h"
#include "common/untTypes.h"
#include "driver/core/TZelmar.h"


namespace {

// Bits printed by the status page: work mode 0..5, extended work mode 0..3, tax systems 0..5.
constexpr int kWorkModeBitsShown = 6;
constexpr int kWorkModeExBitsShown = 4;

QString Indented(const TBitText &Row) { return QStringLiteral("  ") + BitLabel(Row); }

// One flag line per bit of Mask, for the first Count rows of Bits.
void AddBits(TReportLines &Report, quint32 Mask, std::span<const TBitText> Bits, size_t Count)
{
    // The count is capped by the table's size, so asking for 6 rows of a 4-row table lists 4 and
    // never reads past the span; bits with no listed row are not shown.
    for (const TBitText &row : Bits.first(std::min(Count, Bits.size())))
        Report.AddBool(Indented(row), BitIsSet(Mask, row));
}

// Date, document number and fiscal sign, the first three lines of each document type the switch
// handles.
void AddCommon(TReportLines &Report, const TZelmar &d)
{
    Report.AddLine(GetRes("Дата"), DateAndTimeToStr(d.Date(), d.Time()));
    Report.AddLine(GetRes("Номер ФД"), UInt32Text(d.DocumentNumber()));
    Report.AddLine(GetRes("Фискальный признак"), UInt32Text(d.FiscalSign()));
}

// Full registration block; types 1 and 11 use it, and 11 then adds its reason codes.
void AddRegistration(TReportLines &Report, const TZelmar &d)
{
    AddCommon(Report, d);
    Report.AddLine(GetRes("ИНН"), d.INN());
    Report.AddLine(GetRes("ИНН ОФД"), d.INNOFD());
    Report.AddLine(GetRes("Рег. номер ККТ"), d.KKTRegistrationNumber());
    AddTaxSystem(Report, d.TaxType());
    AddWorkMode(Report, d.WorkMode());
    AddWorkModeEx(Report, d.WorkModeEx());
}

} // namespace

// Adds the two values into one for DateTimeToStr, so Time must be on the scale that completes
// Date.
QString DateAndTimeToStr(double Date, double Time) { return DateTimeToStr(Date + Time); }

// Divides by 10000 before FloatToStrF with 2, so 1234500 gives 123.45.
QString SummToStr(qint64 Summ) { return FloatToStrF(double(Summ) / 10000.0, 2); }

void AddFNLifeState(TReportLines &Report, int LifeState)
{
    // Separators frame the code line and the bit list, so the block stands apart from lines added
    // before and after it.
    Report.AddSeparator();
    // The same value twice, as a hex code and then in decimal after the comma.
    Report.AddLine(GetRes("Состояние фазы жизни"), HexCode(LifeState) + QStringLiteral(", ") + QString::number(LifeState));
    Report.AddSeparator();
    // Every row of the table gets a yes/no line whether its bit is set or not, unlike the
    // reason-code list, which shows set bits only.
    for (const TBitText &row : FNLifeStateBits())
        Report.AddLine(Indented(row), BoolToYesNo(BitIsSet(static_cast<quint32>(LifeState), row)));
    Report.AddSeparator();
}

void AddDocumentData(TReportLines &Report, const TZelmar &d)
{
    // The document type picks the block; a type not listed here adds nothing to the report.
    switch (d.DocumentType()) {
    case 1:
        AddRegistration(Report, d);
        break;
    // Types 2 and 5 share the session-number layout.
    case 2:
    case 5:
        AddCommon(Report, d);
        Report.AddLine(GetRes("Номер смены"), QString::number(d.SessionNumber()));
        break;
    // Types 3, 4 and 31 carry an operation type and an amount, the amount formatted by SummToStr.
    case 3:
    case 4:
    case 31:
        AddCommon(Report, d);
        Report.AddLine(GetRes("Тип операции"), QString::number(d.OperationType()));
        Report.AddLine(GetRes("Сумма операции"), SummToStr(d.Summ1()));
        break;
    case 6:
        AddCommon(Report, d);
        Report.AddLine(GetRes("ИНН"), d.INN());
        Report.AddLine(GetRes("Рег. номер ККТ"), d.KKTRegistrationNumber());
        break;
    case 11:
        AddRegistration(Report, d);
        Report.AddLine(GetRes("Код причины перерегистрации"), QString::number(d.RegistrationReasonCode()));
        AddRegistrationReasonCodeEx(Report, d.RegistrationReasonCodeEx());
        break;
    case 21:
        AddCommon(Report, d);
        Report.AddLine(GetRes("Кол-во неподтвержд. документов"), QString::number(d.DocumentCount()));
        // The second date and time properties give the first unconfirmed document's moment, joined
        // the same way as the main date.
        Report.AddLine(GetRes("Дата 1-го неподтвержд. документа"), DateAndTimeToStr(d.Date2(), d.Time2()));
        break;
    default:
        break;
    }
}

void AddTaxSystem(TReportLines &Report, int TaxType)
{
    Report.AddLine(GetRes("Код сист. налогообложения"), QString::number(TaxType));
    // Tax systems list the whole table, since the count asked for is the table's own size.
    AddBits(Report, static_cast<quint32>(TaxType), TaxSystemBits(), TaxSystemBits().size());
}

void AddWorkMode(TReportLines &Report, int WorkMode)
{
    Report.AddLine(GetRes("Режим работы"), QString::number(WorkMode));
    AddBits(Report, static_cast<quint32>(WorkMode), WorkModeBits(), kWorkModeBitsShown);
}

void AddWorkModeEx(TReportLines &Report, int WorkModeEx)
{
    Report.AddLine(GetRes("Расширенные признаки работы ККТ"), QString::number(WorkModeEx));
    AddBits(Report, static_cast<quint32>(WorkModeEx), WorkModeExBits(), kWorkModeExBitsShown);
}

void AddRegistrationReasonCodeEx(TReportLines &Report, int ReasonCodeEx)
{
    const quint32 mask = static_cast<quint32>(ReasonCodeEx);
    // The decimal value of the unsigned mask, so a negative argument shows as a large number, e.g.
    // -1 as 4294967295.
    Report.AddLine(GetRes("Код причины изменения сведений о ККТ"), QString::number(mask));
    // Only set bits appear, each as a true flag; a zero mask leaves just the value line.
    for (const TBitText &row : RegistrationReasonCodeExBits())
        if (BitIsSet(mask, row))
            Report.AddBool(Indented(row), true);
}
