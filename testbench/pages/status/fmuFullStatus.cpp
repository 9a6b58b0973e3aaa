/*
 * Builds the "Полное состояние" report in one pass. btnGetClick sets up the report over the memo
 * and a TPageLoop, then the Add members append full status, short status, printer parameters,
 * table fields and both register sets, in that order. Driver codes pass through Guard, which lets
 * window messages run so that Прервать or closing can set FStopFlag, and which turns a stop into a
 * TRunAborted. btnGetClick catches the exceptions: a stop or abort becomes the report's last line,
 * and any other std::exception becomes an error box once the buttons are back.
 */
#include "testbench/pages/status/fmuFullStatus.h"

#include "common/DateText.h"
#include "common/Errors.h"
#include "common/LangUtils.h"
#include "common/NumberText.h"
#include "common/ReportLines.h"
#include "common/ui/MessageBoxes.h"
#include "common/untUtil.h"
#include "driver/core/ResultCodes.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/status/untStatusReport.h"
#include "testbench/shell/untPageLoop.h"
#include "testbench/shell/untPageKit.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>

namespace {

// Model parameter read by AddFullStatus; its value, taken as bool, decides the extra FM flags and
// the cash-core lines.
constexpr int kCashCoreParam = 28;
// Both register sets are read for numbers 0 to 255.
constexpr int kRegisterCount = 256;
// Register names are padded to 44 characters, and 54 dashes underline the cash register heading.
constexpr int kRegisterNameWidth = 44;
constexpr int kRegisterSeparatorWidth = 54;
constexpr int kDeviceMetricsWidth = 20;
// A register ends its table list with this code after the last table; no register has more
// tables than kMaxTables, so a list that never ends is cut there.
constexpr int kEndOfTables = zelmar::kRegNoSuchTableOrField;
constexpr int kMaxTables = 255;

const char *const kStoppedByUser = N_("<Прервано пользователем>");
const char *const kStoppedByError = N_("<Прервано в результате ошибки: %d %s>");
const char *const kOperationAborted = N_("Операция прервана");

// Ends the run; its message is the report's last line.
struct TRunAborted {
    QString Message;
};
QString ModeText(int Mode, const QString &Description) { return QStringLiteral("%1, %2").arg(Mode).arg(Description); }

QString FloatText(double Value) { return FloatToStr(Value); }

void AddHeader(TReportLines &Report, const QString &Title)
{
    Report.AddPlain(QString());
    Report.AddSeparator();
    Report.AddMemoLine(Title);
    Report.AddSeparator();
}

// The number is right-aligned in three characters, and the name is padded, never cut, to
// kRegisterNameWidth. For example, number 5, name "A" and value "1" give "   5.A", then 43 spaces,
// then " : 1".
QString RegisterLine(int Number, const QString &Name, const QString &Value)
{
    return QStringLiteral(" %1.%2 : %3").arg(Number, 3).arg(Name.leftJustified(kRegisterNameWidth, QLatin1Char(' '), false), Value);
}

using B = TButton<TfmFullStatus>;

const B kButtons[] = {
    B("btnGet", N_("Получить")).Into(&TfmFullStatus::btnGet).Click(&TfmFullStatus::btnGetClick),
    B("btnStop", N_("Прервать")).Into(&TfmFullStatus::btnStop).Click(&TfmFullStatus::btnStopClick),
    B("btnSave", N_("Сохранить")).Into(&TfmFullStatus::btnSave).SavesReport(),
};

} // namespace

TfmFullStatus::TfmFullStatus(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Полное состояние"));
    SetPageLayout(this, Row({{ReportArea(this, &TfmFullStatus::Memo, {kFullStatusLayout}), 1}, ButtonColumn(this, kButtons)}));
}

TfmFullStatus::~TfmFullStatus() = default;

// Events run first, so a click on Прервать or a close takes effect at this call. The stop is
// tested before Code, so a user stop wins over a failed command. Guard(0) only yields and tests
// the stop.
void TfmFullStatus::Guard(int Code)
{
    FLoop->ProcessEvents();
    if (FStopFlag)
        throw TRunAborted{GetRes(kStoppedByUser)};
    Check(Code);
}

void TfmFullStatus::btnGetClick()
{
    // Guards against a second run started while events are processed inside the first.
    if (FRunning)
        return;
    FRunning = true;
    EnableButtons(false);
    // The flag is cleared for this run. Stop is enabled after EnableButtons(false), so it stays
    // usable during the run.
    FStopFlag = false;
    btnStop->setEnabled(true);

    Memo->clear();
    TReportLines report(MemoSink(Memo), kFullStatusLayout);
    // Both are kept outside the try so they are reported after the loop is gone: lastLine goes
    // into the report, and error goes into a message box.
    std::optional<QString> lastLine, error;
    try {
        // Closing the window during the run stops it; the window closes once the run is over.
        TPageLoop loop(this, [this] { FStopFlag = true; });
        // FLoop lets Guard reach the loop; it points at a local and is cleared right after the
        // try.
        FLoop = &loop;
        AddHeader(report, GetRes("Полное состояние"));
        AddFullStatus(report);
        AddShortStatus(report);
        AddPrinterParams(report);
        AddTables(report);
        AddCashRegisters(report);
        AddOperationRegisters(report);
        report.AddSeparator();
    } catch (const TPageGone &) {
        return; // the page is gone with everything it held
    } catch (const TRunAborted &e) {
        lastLine = e.Message;
    } catch (const EAbort &) {
        lastLine = GetRes(kOperationAborted);
    } catch (const std::exception &e) {
        error = ExceptionMessage(e);
    }
    FLoop = nullptr;
    if (lastLine)
        report.AddPlain(*lastLine);
    EnableButtons(true);
    FRunning = false;
    // The box comes only after the buttons are enabled and FRunning is cleared, so the page is
    // ready again when it shows.
    if (error)
        ShowErrorBox(*error);
}

// Only sets the flag; the run notices it at its next Guard or cash register step.
void TfmFullStatus::btnStopClick() { FStopFlag = true; }

// All three queries pass Guard before any line is written, so a failed query leaves no partial
// block. Cash-core here comes from model parameter kCashCoreParam, not from a capability, and
// dates go through DateTimeToStr.
void TfmFullStatus::AddFullStatus(TReportLines &r)
{
    TDriver &d = *Driver();
    Guard(d.GetDeviceMetrics());
    Guard(d.GetECRStatus());
    d.SetModelParamNumber(kCashCoreParam);
    Guard(d.ReadModelParamValue());
    const bool cashCore = d.ModelParamValue().toBool();

    AddHeader(r, GetRes("Запрос состояния:"));
    r.AddMemoLine(GetRes("Режим:") + QLatin1Char(' '));
    r.AddPlain(QLatin1Char(' ') + ModeText(d.ECRMode(), d.ECRModeDescription()));
    r.AddSeparator();
    r.AddLine(GetRes("Версия ПО"), d.ECRSoftVersion());
    r.AddLine(GetRes("Сборка ПО"), QString::number(d.ECRBuild()));
    r.AddLine(GetRes("Дата ПО"), DateTimeToStr(d.ECRSoftDate()));
    const bool capFN = QueryCapability(d, &TDriver::CapFN);
    if (!capFN) {
        r.AddSeparator();
        r.AddLine(GetRes("Версия ПО ФП"), d.FMSoftVersion());
        r.AddLine(GetRes("Сборка ПО ФП"), QString::number(d.FMBuild()));
        r.AddLine(GetRes("Дата ПО ФП"), DateTimeToStr(d.FMSoftDate()));
    }
    r.AddSeparator();
    r.AddLine(GetRes("Подрежим"), ModeText(d.ECRAdvancedMode(), d.ECRAdvancedModeDescription()));
    r.AddLine(GetRes("Статус режима"), QString::number(d.ECRModeStatus()));
    r.AddLine(GetRes("Номер ККМ в зале"), QString::number(d.LogicalNumber()));
    r.AddLine(GetRes("Номер документа"), QString::number(d.OpenDocumentNumber()));
    r.AddLine(GetRes("Интерфейс подключения"), QString::number(d.PortNumber()));
    if (!capFN) {
        r.AddLine(GetRes("Количество фискализаций"), QString::number(d.RegistrationNumber()));
        r.AddLine(GetRes("Осталось фискализаций"), QString::number(d.FreeRegistration()));
    }
    r.AddLine(GetRes("Последняя закрытая смена"), QString::number(d.SessionNumber()));
    if (!capFN)
        r.AddLine(GetRes("Свободных записей в ФП"), QString::number(d.FreeRecordInFM()));
    r.AddLine(GetRes("Дата"), DateTimeToStr(d.Date()));
    r.AddLine(GetRes("Время"), DateTimeToStr(d.Time()));
    if (!capFN)
        r.AddLine(GetRes("Заводской номер"), GetSerialNumber(d.SerialNumber()));
    r.AddLine(GetRes("ИНН"), GetINN(d.INN()));
    AddDeviceFlags(r, d, capFN, GetRes("Флаги"));
    r.AddSeparator();
    if (!capFN) {
        r.AddLine(GetRes("Флаги ФП"), HexCode(d.FMFlags()) + QStringLiteral(", ") + QString::number(d.FMFlags()));
        if (cashCore)
            r.AddLine(GetRes("Доп. Флаги ФП"), HexCode(d.FMFlagsEx()) + QStringLiteral(", ") + QString::number(d.FMFlagsEx()));
    }
    r.AddSeparator();
    if (!capFN)
        AddFMFlags(r, d);
    if (cashCore) {
        r.AddBool(GetRes("Режим АСПД"), d.IsASPDMode());
        if (!capFN) {
            r.AddBool(GetRes("Повреждены 3 или более записей"), d.IsCorruptedFMRecords());
            r.AddBool(GetRes("Повреждена запись фискализации"), d.IsCorruptedFiscalizationInfo());
        }
    }
    r.AddSeparator();
}

// Queries metrics and short status, then lists them; the FM and EKLZ result codes appear only
// without FN.
void TfmFullStatus::AddShortStatus(TReportLines &r)
{
    TDriver &d = *Driver();
    Guard(d.GetDeviceMetrics());
    Guard(d.GetShortECRStatus());
    AddHeader(r, GetRes("Краткий запрос состояния:"));
    r.AddMemoLine(GetRes("Режим:") + QLatin1Char(' '));
    r.AddPlain(QLatin1Char(' ') + ModeText(d.ECRMode(), d.ECRModeDescription()));
    r.AddSeparator();
    r.AddLine(GetRes("Подрежим"), ModeText(d.ECRAdvancedMode(), d.ECRAdvancedModeDescription()));
    r.AddLine(GetRes("Статус режима"), QString::number(d.ECRModeStatus()));
    r.AddLine(GetRes("Количество операций в чеке"), QString::number(d.QuantityOfOperations()));
    r.AddLine(GetRes("Напряжение батареи, В"), FloatText(d.BatteryVoltage()));
    r.AddLine(GetRes("Напряжение источника, В"), FloatText(d.PowerSourceVoltage()));
    const bool capFN = QueryCapability(d, &TDriver::CapFN);
    if (!capFN) {
        r.AddLine(GetRes("Ошибка ФП"), QString::number(d.FMResultCode()));
        r.AddLine(GetRes("Ошибка ЭКЛЗ"), QString::number(d.EKLZResultCode()));
    }
    AddDeviceFlags(r, d, capFN, GetRes("Флаги"));
    r.AddSeparator();
}

void TfmFullStatus::AddPrinterParams(TReportLines &r)
{
    TDriver &d = *Driver();
    Guard(d.GetDeviceMetrics());
    AddHeader(r, GetRes("Параметры принтера:"));
    r.AddLineWidth(GetRes("Кодовая страница"), QString::number(d.UCodePage()), kDeviceMetricsWidth);
    r.AddLineWidth(GetRes("Описание устройства"), d.UDescription(), kDeviceMetricsWidth);
    r.AddLineWidth(GetRes("Версия протокола"), QString::number(d.UMajorProtocolVersion()), kDeviceMetricsWidth);
    r.AddLineWidth(GetRes("Подверсия протокола"), QString::number(d.UMinorProtocolVersion()), kDeviceMetricsWidth);
    r.AddLineWidth(GetRes("Тип устройства"), QString::number(d.UMajorType()), kDeviceMetricsWidth);
    r.AddLineWidth(GetRes("Подтип устройства"), QString::number(d.UMinorType()), kDeviceMetricsWidth);
    r.AddLineWidth(GetRes("Модель устройства"), QString::number(d.UModel()), kDeviceMetricsWidth);
}

// Walks tables 1 to kMaxTables while every call returns 0. Any nonzero code breaks the field loop,
// and the row and table loop conditions then end too. Reaching kEndOfTables is the normal end; any
// other nonzero code goes to Check after the lines already written. A run through all 255 tables
// ends with code 0.
void TfmFullStatus::AddTables(TReportLines &r)
{
    TDriver &d = *Driver();
    AddHeader(r, GetRes("ТАБЛИЦЫ:"));
    int code = 0;
    for (int table = 1; code == 0 && table <= kMaxTables; ++table) {
        Guard(0);
        d.SetTableNumber(table);
        if ((code = d.GetTableStruct()) != 0)
            break;
        const int rows = d.RowNumber(), fields = d.FieldNumber();
        r.AddPlain(QString());
        r.AddSeparator();
        r.AddMemoLine(FormatArgs(GetRes("ТАБЛИЦА %d. %s. Рядов:%d Полей:%d"),
                                 {QString::number(table), d.TableName(), QString::number(rows), QString::number(fields)}));
        r.AddMemoLine(GetRes("Ряд.Поле. Наименование:Значение"));
        r.AddSeparator();
        // The table's structure is read a second time, and a failure here ends the walk just as
        // the first read would.
        d.SetTableNumber(table);
        if ((code = d.GetTableStruct()) != 0)
            break;
        for (int row = 1; code == 0 && row <= rows; ++row) {
            for (int field = 1; field <= fields; ++field) {
                Guard(0);
                // Table, row and field are set again for each field, because the Guard(0) just
                // before lets window messages, and so other driver users, run.
                d.SetTableNumber(table);
                d.SetRowNumber(row);
                d.SetFieldNumber(field);
                if ((code = d.GetFieldStruct()) != 0)
                    break;
                const QString name = d.FieldName();
                if ((code = d.ReadTable()) != 0)
                    break;
                // Row and field are two zero-padded digits: row 3, field 12, name "N" and value
                // "V" give " 03.12. N:V".
                r.AddPlain(QStringLiteral(" %1.%2. %3:%4")
                               .arg(row, 2, 10, QLatin1Char('0'))
                               .arg(field, 2, 10, QLatin1Char('0'))
                               .arg(name, d.ValueOfFieldString()));
            }
            // A row cut short by an error gets no closing separator.
            if (code == 0)
                r.AddSeparator();
        }
    }
    if (code != kEndOfTables)
        Check(code);
}

// Unlike the other sections, a failed register read ends the run as a TRunAborted carrying the
// result code and description. It therefore becomes the report's last line instead of an error
// box. The stop flag is checked before each read, and Guard(0) runs after each line.
void TfmFullStatus::AddCashRegisters(TReportLines &r)
{
    TDriver &d = *Driver();
    r.AddPlain(QString());
    r.AddMemoLine(GetRes("ДЕНЕЖНЫЕ РЕГИСТРЫ:"));
    r.AddMemoLine(QString(kRegisterSeparatorWidth, QLatin1Char('-')));
    for (int number = 0; number < kRegisterCount; ++number) {
        if (FStopFlag)
            throw TRunAborted{GetRes(kStoppedByUser)};
        d.SetRegisterNumber(number);
        if (d.GetCashReg() != 0)
            throw TRunAborted{FormatArgs(GetRes(kStoppedByError), {QString::number(d.ResultCode()), d.ResultCodeDescription()})};
        r.AddPlain(RegisterLine(number, d.NameCashReg(), d.AmountToStr(d.ContentsOfCashRegister())));
        Guard(0);
    }
}

// A failed register here goes through Guard and so through Check, not TRunAborted as with the cash
// registers. The closing separator is added by btnGetClick.
void TfmFullStatus::AddOperationRegisters(TReportLines &r)
{
    TDriver &d = *Driver();
    AddHeader(r, GetRes("ОПЕРАЦИОННЫЕ РЕГИСТРЫ:"));
    constexpr Currency kUnitsPerWhole = 10000;
    for (int number = 0; number < kRegisterCount; ++number) {
        d.SetRegisterNumber(number);
        // The amount shown is the register content times kUnitsPerWhole: a content of 3 passes
        // 30000 to AmountToStr.
        const int code = d.GetOperationReg();
        // The line is made before window messages run: another page may use the driver then.
        const QString line = RegisterLine(number, d.NameOperationReg(),
                                          d.AmountToStr(Currency(d.ContentsOfOperationRegister()) * kUnitsPerWhole));
        Guard(code);
        r.AddPlain(line);
    }
}
