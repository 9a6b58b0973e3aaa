/*
 * Builds the "Запросы" page: a report area beside a column of buttons declared in kButtons, where
 * each entry names the driver method a click calls and the member that then writes the answer into
 * the report. The Show members only read properties the driver already holds after that query, and
 * lay them out through TReportLines as headed blocks of label and value lines. Capability and
 * model checks choose the blocks: with FN capability the fiscal memory lines are left out, and
 * further checks add the cash-core, key-update, last-print and SKNO lines. The tables entry opens
 * the driver's own dialog instead of writing a report.
 */
#include "testbench/pages/status/fmuDeviceStatus.h"

#include "common/DateText.h"
#include "common/FNCodeTables.h"
#include "common/LangUtils.h"
#include "common/NumberText.h"
#include "common/ReportLines.h"
#include "common/untTypes.h"
#include "common/untUtil.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/status/untStatusReport.h"
#include "testbench/shell/untPageKit.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Label column widths passed to AddLineWidth by the driver version, model parameter and device
// metrics reports.
constexpr int kDriverVersionWidth = 14;
constexpr int kModelParamWidth = 44;
constexpr int kDeviceMetricsWidth = 20;
// Error codes 0 to 255 are asked for, each printed as two hex digits.
constexpr int kErrorCodeCount = 256;
// The model whose short status carries the verification keys' state.
constexpr int kKeysModelID = 254;

QString Voltage(double Value) { return FloatToStrF(Value, 2); }

// Mode number, then its description: mode 4 with description "X" gives "4, X".
QString ModeText(int Mode, const QString &Description) { return QStringLiteral("%1, %2").arg(Mode).arg(Description); }

// A header: an empty line, a separator, the title, a separator.
void AddHeader(TReportLines &Report, const QString &Title)
{
    // The empty line comes first so the header is set apart from whatever the report already holds
    // above it.
    Report.AddPlain(QString());
    Report.AddSeparator();
    Report.AddMemoLine(Title);
    Report.AddSeparator();
}

using B = TButton<TfmDeviceStatus>;
using M = TMethod;

// Each entry binds a button field through Into; Calls names the driver query and Shows names the
// member that reports its answer. Model parameters and error descriptions call GetDeviceMetrics
// before their own per-item reads. The driver version entry queries nothing, the reset entry
// reports nothing, and the tables entry runs its own click handler.
const B kButtons[] = {
    B("btnLongRequest", N_("Длинный запрос")).Into(&TfmDeviceStatus::btnLongRequest).Calls(M::GetECRStatus)
        .Shows(&TfmDeviceStatus::ShowLongStatus),
    B("btnShortRequest", N_("Краткий запрос")).Into(&TfmDeviceStatus::btnShortRequest).Calls(M::GetShortECRStatus)
        .Shows(&TfmDeviceStatus::ShowShortStatus),
    B("btnDeviceMetrics", N_("Параметры устройства")).Into(&TfmDeviceStatus::btnDeviceMetrics).Calls(M::GetDeviceMetrics)
        .Shows(&TfmDeviceStatus::ShowDeviceMetrics),
    B("btnModelParams", N_("Параметры модели")).Into(&TfmDeviceStatus::btnModelParams).Calls(M::GetDeviceMetrics)
        .Shows(&TfmDeviceStatus::ShowModelParams),
    B("btnDriverVersion", N_("Версия драйвера")).Into(&TfmDeviceStatus::btnDriverVersion).Shows(&TfmDeviceStatus::ShowDriverVersion),
    B("btnErrorDescriptions", N_("Описания ошибок")).Into(&TfmDeviceStatus::btnErrorDescriptions).Calls(M::GetDeviceMetrics)
        .Shows(&TfmDeviceStatus::ShowErrorDescriptions),
    // The serial number is shown only when the query succeeded: after a failure the property may
    // still hold the answer of an earlier query or another register.
    B("btnSerialNumber", N_("Заводской номер")).Into(&TfmDeviceStatus::btnSerialNumber).Calls(M::ReadSerialNumber)
        .Shows(&TfmDeviceStatus::ShowSerialNumber),
    B("btnResetECR", N_("Сбросить состояние")).Into(&TfmDeviceStatus::btnResetECR).Calls(M::ResetECR),
    B("btnTables", N_("Таблицы...")).Into(&TfmDeviceStatus::btnTables).Click(&TfmDeviceStatus::btnTablesClick),
};

} // namespace

TfmDeviceStatus::TfmDeviceStatus(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Запросы"));
    SetPageLayout(this, Row({{ReportArea(this, &TfmDeviceStatus::Memo, {kQueriesLayout, true}), 1},
                             ButtonColumn(this, kButtons)}));
}

// Every FN-dependent block tests the one capFN value, so the fiscal memory version, counts and
// flags appear or vanish together. The cash-core lines need their own capability, and of those,
// the corrupted-record and last FM record lines also need the absence of FN.
void TfmDeviceStatus::ShowLongStatus(TReportLines &r, TDriver &d)
{
    AddHeader(r, GetRes("Запрос состояния:"));
    r.AddMemoLine(GetRes("Режим:") + QLatin1Char(' '));
    r.AddPlain(QStringLiteral("  ") + ModeText(d.ECRMode(), d.ECRModeDescription()));
    r.AddSeparator();
    r.AddLine(GetRes("Версия ПО"), d.ECRSoftVersion());
    r.AddLine(GetRes("Сборка ПО"), QString::number(d.ECRBuild()));
    r.AddLine(GetRes("Дата ПО"), DateToStr(d.ECRSoftDate()));
    const bool capFN = QueryCapability(d, &TDriver::CapFN);
    if (!capFN) {
        r.AddSeparator();
        r.AddLine(GetRes("Версия ПО ФП"), d.FMSoftVersion());
        r.AddLine(GetRes("Сборка ПО ФП"), QString::number(d.FMBuild()));
        r.AddLine(GetRes("Дата ПО ФП"), DateToStr(d.FMSoftDate()));
    }
    r.AddSeparator();
    r.AddLine(GetRes("Подрежим"), ModeText(d.ECRAdvancedMode(), d.ECRAdvancedModeDescription()));
    r.AddLine(GetRes("Статус режима"), QString::number(d.ECRModeStatus()));
    r.AddLine(GetRes("Номер ККМ в зале"), QString::number(d.LogicalNumber()));
    r.AddLine(GetRes("Номер документа"), QString::number(d.OpenDocumentNumber()));
    r.AddLine(GetRes("Интерфейс подключения"), QString::number(d.PortNumber()) + QStringLiteral(", ") + PortNumToStr(d.PortNumber()));
    if (!capFN) {
        r.AddLine(GetRes("Количество фискализаций"), QString::number(d.RegistrationNumber()));
        r.AddLine(GetRes("Осталось фискализаций"), QString::number(d.FreeRegistration()));
    }
    r.AddLine(GetRes("Последняя закрытая смена"), QString::number(d.SessionNumber()));
    if (!capFN)
        r.AddLine(GetRes("Свободных записей в ФП"), QString::number(d.FreeRecordInFM()));
    r.AddLine(GetRes("Дата"), DateToStr(d.Date()));
    r.AddLine(GetRes("Время"), TimeToStr(d.Time()));
    r.AddLine(GetRes("Заводской номер"), GetSerialNumber(d.SerialNumber()));
    r.AddLine(GetRes("ИНН"), GetINN(d.INN()));
    AddDeviceFlags(r, d, capFN, GetRes("Флаги кассовой техники"));
    if (!capFN) {
        r.AddSeparator();
        r.AddLine(GetRes("Флаги ФП"), HexCode(d.FMFlags()) + QStringLiteral(", ") + QString::number(d.FMFlags()));
        r.AddSeparator();
        AddFMFlags(r, d);
    }
    if (QueryCapability(d, &TDriver::CapCashCore)) {
        r.AddSeparator();
        r.AddBool(GetRes("Режим АСПД"), d.IsASPDMode());
        r.AddBool(GetRes("Блокировка ККТ по неверному паролю НИ"), d.IsBlockedByWrongTaxPassword());
        if (!capFN) {
            r.AddBool(GetRes("Повреждены 3 или более записей"), d.IsCorruptedFMRecords());
            r.AddBool(GetRes("Повреждена запись фискализации"), d.IsCorruptedFiscalizationInfo());
            r.AddLine(GetRes("Тип последней записи ФП"), FMRecordTypeToStr(d.LastFMRecordType()));
        }
    }
    // This separator is added whether or not the SKNO status follows.
    r.AddSeparator();
    if (QueryCapability(d, &TDriver::CapSKNO))
        AddSKNOStatus(r, d.SKNOStatus());
}

// Reports the short status query. The key update lines appear only for model kKeysModelID, and the
// last print result only with CapLastPrintResult.
void TfmDeviceStatus::ShowShortStatus(TReportLines &r, TDriver &d)
{
    AddHeader(r, GetRes("Краткий запрос состояния:"));
    r.AddMemoLine(GetRes("Режим:") + QLatin1Char(' '));
    r.AddPlain(QLatin1Char(' ') + ModeText(d.ECRMode(), d.ECRModeDescription()));
    r.AddSeparator();
    r.AddLine(GetRes("Подрежим"), ModeText(d.ECRAdvancedMode(), d.ECRAdvancedModeDescription()));
    r.AddLine(GetRes("Статус режима"), QString::number(d.ECRModeStatus()));
    r.AddLine(GetRes("Количество операций в чеке"), QString::number(d.QuantityOfOperations()));
    r.AddLine(GetRes("Напряжение батареи, В"), Voltage(d.BatteryVoltage()));
    r.AddLine(GetRes("Напряжение источника, В"), Voltage(d.PowerSourceVoltage()));
    r.AddLine(GetRes("Предыдущий режим ККТ"), QString::number(d.PreviousECRMode()));
    r.AddLine(GetRes("Температура ТПГ"), QString::number(d.PrinterHeadTemperature()));
    // Here the capability helper is given GetModelID, and its result is compared with a model
    // number rather than taken as a flag.
    if (QueryCapability(d, &TDriver::GetModelID) == kKeysModelID) {
        // Code and status are read once: the error text is picked from both, and the count of
        // updated keys is derived from the status by GetKeysCount.
        const int code = d.UpdateKeysResultCode(), status = d.UpdateKeysStatus();
        r.AddLine(GetRes("Код ошибки при обновлении ключей"), QString::number(code) + QStringLiteral(", ") + UpdateKeysErrorCodeToStr(code, status));
        r.AddLine(GetRes("Статус обновления ключей"), QString::number(status) + QStringLiteral(", ") + UpdateKeysStatusToStr(status));
        r.AddLine(GetRes("Кол-во обновленных ключей"), QString::number(GetKeysCount(status)));
    }
    if (QueryCapability(d, &TDriver::CapLastPrintResult))
        r.AddLine(GetRes("Результат последней печати"), QString::number(d.LastPrintResult()));
    // FN capability is asked inline here, since this is the only FN-dependent call in the short
    // report.
    AddDeviceFlags(r, d, QueryCapability(d, &TDriver::CapFN), GetRes("Флаги кассовой техники"));
    r.AddSeparator();
}

void TfmDeviceStatus::ShowDeviceMetrics(TReportLines &r, TDriver &d)
{
    AddHeader(r, GetRes("Параметры принтера:"));
    r.AddLineWidth(GetRes("Кодовая страница"), QString::number(d.UCodePage()) + QStringLiteral(", ") + d.UCodePageText(), kDeviceMetricsWidth);
    r.AddLineWidth(GetRes("Описание устройства"), d.UDescription(), kDeviceMetricsWidth);
    r.AddLineWidth(GetRes("Версия протокола"), QString::number(d.UMajorProtocolVersion()), kDeviceMetricsWidth);
    r.AddLineWidth(GetRes("Подверсия протокола"), QString::number(d.UMinorProtocolVersion()), kDeviceMetricsWidth);
    r.AddLineWidth(GetRes("Тип устройства"), QString::number(d.UMajorType()), kDeviceMetricsWidth);
    r.AddLineWidth(GetRes("Подтип устройства"), QString::number(d.UMinorType()), kDeviceMetricsWidth);
    r.AddLineWidth(GetRes("Модель устройства"), QString::number(d.UModel()), kDeviceMetricsWidth);
}

// Walks indexes 0 to ModelParamCount minus one, selecting each and then reading it. The first read
// that returns nonzero ends the list quietly; the lines already added are kept and nothing is
// raised.
void TfmDeviceStatus::ShowModelParams(TReportLines &r, TDriver &d)
{
    AddHeader(r, GetRes("Параметры Модели:"));
    const int count = d.ModelParamCount();
    for (int index = 0; index < count; ++index) {
        d.SetModelParamIndex(index);
        if (d.ReadModelParam() != 0)
            break;
        const QVariant value = d.ModelParamValue();
        // Boolean values print through BoolToYesNo; any other type prints through
        // QVariant::toString.
        const QString text = value.typeId() == QMetaType::Bool ? BoolToYesNo(value.toBool()) : value.toString();
        // The parameter number is right-aligned in four characters: number 7 with description "D"
        // gives "   7. D", with kModelParamWidth passed as the label width.
        r.AddLineWidth(QStringLiteral("%1. %2").arg(d.ModelParamNumber(), 4).arg(d.ModelParamDescription()), text, kModelParamWidth);
    }
}

// Reads only the driver's own version properties; its kButtons entry names no query to run first.
void TfmDeviceStatus::ShowDriverVersion(TReportLines &r, TDriver &d)
{
    AddHeader(r, GetRes("Версия драйвера:"));
    r.AddLineWidth(GetRes("Версия"), QString::number(d.DriverMajorVersion()), kDriverVersionWidth);
    r.AddLineWidth(GetRes("Подверсия"), QString::number(d.DriverMinorVersion()), kDriverVersionWidth);
    r.AddLineWidth(GetRes("Релиз"), QString::number(d.DriverRelease()), kDriverVersionWidth);
    r.AddLineWidth(GetRes("Сборка"), QString::number(d.DriverBuild()), kDriverVersionWidth);
    r.AddLineWidth(GetRes("Полная версия"), d.DriverVersion(), kDriverVersionWidth);
}

// Stops at the first code whose description read fails, so a gap ends the list.
void TfmDeviceStatus::ShowErrorDescriptions(TReportLines &r, TDriver &d)
{
    AddHeader(r, GetRes("Описания ошибок"));
    for (int code = 0; code < kErrorCodeCount; ++code) {
        d.SetErrorCode(code);
        if (d.ReadErrorDescription() != 0)
            break;
        // The code is zero-padded lowercase hex: code 10 gives " 0a: " before the description.
        r.AddPlain(QStringLiteral(" %1: %2").arg(code, 2, 16, QLatin1Char('0')).arg(d.ErrorDescription()));
    }
}

void TfmDeviceStatus::ShowSerialNumber(TReportLines &r, TDriver &d)
{
    r.AddLine(GetRes("Заводской номер"), GetSerialNumber(d.SerialNumber()));
}

void TfmDeviceStatus::btnTablesClick()
{
    // The lambda leaves its report unused; only the driver is needed to open the tables dialog.
    RunReport(*this, [this](TReportLines &, TDriver &d) {
        // The window handle, cast to int, is handed to the driver before the dialog opens, so the
        // dialog gets this page's top-level window as its parent.
        d.SetParentWnd(static_cast<int>(window()->winId()));
        Check(d.ShowTablesDlg());
    });
}
