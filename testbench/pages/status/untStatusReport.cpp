/*
 * Turns driver codes and flags into report text: table lookups for port types and key-update
 * results, and blocks of lines appended to a TReportLines. Flag blocks are data-driven. Each table
 * row pairs a label with a TZelmar getter, and AddFlagRows walks a table, skipping journal rows
 * when the register has fiscal storage and inverting rows marked so. Labels stay translation keys
 * until a line is written through GetRes.
 */
#include "testbench/pages/status/untStatusReport.h"

#include "common/CodeTable.h"
#include "common/FNCodeTables.h"
#include "common/LangUtils.h"
#include "common/PrinterTypes.h"
#include "common/untTypes.h"
#include "driver/wrapper/untDriver.h"

namespace {

// Codes outside 0–3 fall back to the unknown-type text in PortNumToStr.
constexpr TCodeText kPortTexts[] = {
    {0, "RS-232"},
    {1, "USB vCOM"},
    {2, N_("TCP сокет (RNDIS, Ethernet, WI-FI, ppp)")},
    {3, N_("I2C (Основная плата)")},
};

// A flag of the register and the label of its line.
struct TFlagRow {
    const char *Label;
    // A getter of TZelmar that AddFlagRows calls on a TDriver, which the language allows only
    // because TDriver has TZelmar as a base.
    bool (TZelmar::*Value)() const;
    bool OnlyWithoutFN; // the electronic journal's flags: hidden on registers with a fiscal storage
    bool Inverted;      // shown as the opposite of the property
};

// Lines come out in array order; only the two EKLZ rows have OnlyWithoutFN set.
const TFlagRow kDeviceFlags[] = {
    {N_("Увеличенная точность количества"), &TZelmar::QuantityPointPosition, false, false},
    {N_("Бумага на выходе из накопителя"), &TZelmar::PresenterOut, false, false},
    {N_("Бумага на входе в накопитель"), &TZelmar::PresenterIn, false, false},
    {N_("ЭКЛЗ почти заполнена"), &TZelmar::IsEKLZOverflow, true, false},
    {N_("Денежный ящик открыт"), &TZelmar::IsDrawerOpen, false, false},
    {N_("Крышка корпуса поднята"), &TZelmar::LidPositionSensor, false, false},
    {N_("Рычаг термоголовки чека опущен"), &TZelmar::ReceiptRibbonLever, false, false},
    {N_("Рычаг термоголовки журнала опущен"), &TZelmar::JournalRibbonLever, false, false},
    {N_("Оптический датчик чека"), &TZelmar::ReceiptRibbonOpticalSensor, false, false},
    {N_("Оптический датчик журнала"), &TZelmar::JournalRibbonOpticalSensor, false, false},
    {N_("ЭКЛЗ есть"), &TZelmar::EKLZIsPresent, true, false},
    {N_("2 знака после запятой в цене"), &TZelmar::PointPosition, false, false},
    {N_("Нижний датчик ПД"), &TZelmar::SlipDocumentIsPresent, false, false},
    {N_("Верхний датчик ПД"), &TZelmar::SlipDocumentIsMoving, false, false},
    {N_("Рулон чековой ленты"), &TZelmar::ReceiptRibbonIsPresent, false, false},
    {N_("Рулон контрольной ленты"), &TZelmar::JournalRibbonIsPresent, false, false},
};

// IsBatteryLow is the one inverted row: a getter returning false prints yes on the "charged over
// 80 %" line.
const TFlagRow kFMFlags[] = {
    {N_("24 часа в ФП кончились"), &TZelmar::IsFM24HoursOver, false, false},
    {N_("Смена в ФП открыта"), &TZelmar::IsFMSessionOpen, false, false},
    {N_("Последняя запись в ФП повреждена"), &TZelmar::IsLastFMRecordCorrupted, false, false},
    {N_("Батарея ФП заряжена более 80 %"), &TZelmar::IsBatteryLow, false, true},
    {N_("Переполнение ФП"), &TZelmar::FMOverflow, false, false},
    {N_("ФП2 есть"), &TZelmar::FM2IsPresent, false, false},
    {N_("ФП1 есть"), &TZelmar::FM1IsPresent, false, false},
};

// Bit numbers of the SKNO status word; AddSKNOStatus prints one line for each, in this order.
constexpr TBitText kSKNOBits[] = {
    {0, N_("Занят")},
    {1, N_("СКЗИ")},
    {2, N_("Соединение с сервером")},
    {3, N_("Запрет обслуживания по окончанию сертификата СКЗИ")},
    {4, N_("Запрет обслуживания по не переданным суточным (сменным) отчетам (Z-отчетам)")},
    {5, N_("Запрет обслуживания по переполнению памяти СКНО")},
    {6, N_("Идентификация прошла успешно")},
    {7, N_("Смена открыта")},
    {8, N_("Не завершена процедура по переданному документу")},
    {9, N_("Наличие в памяти СКНО не переданных документов")},
    {10, N_("Превышен максимальный размер электронного кассового документа")},
    {11, N_("СКНО исправно")},
};

void AddFlagRows(TReportLines &Report, const TDriver &Driver, std::span<const TFlagRow> Rows, bool CapFN)
{
    for (const TFlagRow &row : Rows) {
        // CapFN only filters rows marked OnlyWithoutFN; a caller passing false gets every row.
        if (row.OnlyWithoutFN && CapFN)
            continue;
        const bool value = (Driver.*row.Value)();
        Report.AddBool(GetRes(row.Label), row.Inverted ? !value : value);
    }
}

} // namespace

QString PortNumToStr(int PortNumber) { return CodeToText(kPortTexts, PortNumber, N_("неизвестный тип"), GetRes); }

QString FMRecordTypeToStr(int RecordType)
{
    // Only 0 is the fiscalisation/activation record; any other value gets the shift-total text.
    return GetRes(RecordType == 0 ? N_("Фиск./активиз. ЭКЛЗ") : N_("Сменный итог"));
}

QString UpdateKeysErrorCodeToStr(int Code, int Status)
{
    switch (Code) {
    // The translated text keeps a printf-style %d, so it is replaced by hand rather than with
    // QString::arg. The count comes from the status word through GetKeysCount.
    case 0: return GetRes(N_("ОБНОВЛЕНО КЛЮЧЕЙ: %d, ОШИБОК НЕТ")).replace(QLatin1String("%d"), QString::number(GetKeysCount(Status)));
    case 254: return GetRes(N_("Обновление не производилось, потому что не требуется"));
    case 255: return GetRes(N_("Нет связи с сервером АС ОКП"));
    // Every code except 0, 254 and 255 is described as a fiscal-storage error.
    default: return GetFNErrorDescription(Code);
    }
}

QString UpdateKeysStatusToStr(int Status)
{
    const quint32 flags = static_cast<quint32>(Status);
    // Bit 1 is tested before bit 0, so status 3 reports the urgent update, and status 0 gives an
    // empty string.
    if (flags & 2u)
        return GetRes(N_("Требуется срочное обновление"));
    if (flags & 1u)
        return GetRes(N_("Требуется обновление"));
    return QString();
}

void AddDeviceFlags(TReportLines &Report, const TDriver &Driver, bool CapFN, const QString &FlagsLabel)
{
    // The flag word is read once for the heading line; each decoded row below calls its own
    // getter.
    const int flags = Driver.ECRFlags();
    Report.AddSeparator();
    Report.AddLine(FlagsLabel, HexDigits(flags, 4) + QStringLiteral("h, ") + QString::number(flags));
    Report.AddSeparator();
    AddFlagRows(Report, Driver, kDeviceFlags, CapFN);
}

// Passes false for CapFN. No fiscal-memory row is marked OnlyWithoutFN anyway, so all seven lines
// always appear.
void AddFMFlags(TReportLines &Report, const TDriver &Driver) { AddFlagRows(Report, Driver, kFMFlags, false); }

void AddSKNOStatus(TReportLines &Report, int Status)
{
    Report.AddPlain(GetRes(N_("Статус СКНО:")) + QLatin1Char(' ') + HexDigits(Status, 4) + QLatin1Char('h'));
    for (const TBitText &bit : kSKNOBits)
        Report.AddPlain(BitLabel(bit, GetRes) + QStringLiteral(": ") + BoolToYesNo(BitIsSet(static_cast<quint32>(Status), bit)));
}
