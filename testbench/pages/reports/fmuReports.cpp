/*
 * Builds the reports page: a column of buttons beside a report area that takes the remaining
 * width. Each button calls one driver method. Two buttons then add lines from the driver's
 * properties through a page method: opening a shift reports the key update, and the settlement
 * report lists the document data.
 */
#include "testbench/pages/reports/fmuReports.h"

#include "common/DateText.h"
#include "common/FNCodeTables.h"
#include "common/LangUtils.h"
#include "common/ReportLines.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QPlainTextEdit>

namespace {

using B = TButton<TfmReports>;
using M = TMethod;

// The model whose short status reports the update of the marking-code keys.
constexpr int kModelWithKeyUpdate = 254;

// Each entry ties a button's object name and caption to one driver method. Shows names the page
// method that writes that button's lines from the driver.
const B kButtons[] = {
    B("btnDepartmentReport", N_("Снять отчёт по отделам")).Calls(M::PrintDepartmentReport, TResultUse::Ignore),
    B("btnCloseSession", N_("Закрыть смену")).Calls(M::PrintReportWithCleaning, TResultUse::Ignore),
    B("btnTaxReport", N_("Снять отчет по налогам")).Calls(M::PrintTaxReport, TResultUse::Ignore),
    B("btnOperationReg", N_("Печать операционных регистров")).Calls(M::PrintOperationReg, TResultUse::Ignore),
    B("btnReportWithoutCleaning", N_("Снять отчёт без гашения")).Calls(M::PrintReportWithoutCleaning, TResultUse::Ignore),
    B("btnZReportInBuffer", N_("Снять отчёт с гашением в буфер")).Calls(M::PrintZReportInBuffer, TResultUse::Ignore),
    B("btnZReportFromBuffer", N_("Распечатать отчёт с гашением из буфера")).Calls(M::PrintZReportFromBuffer, TResultUse::Ignore),
    B("btnCashierReport", N_("Снять отчёт по кассирам")).Calls(M::PrintCashierReport, TResultUse::Ignore),
    B("btnHourlyReport", N_("Снять отчёт почасовой")).Calls(M::PrintHourlyReport, TResultUse::Ignore),
    B("btnWareReport", N_("Снять отчёт по товарам")).Calls(M::PrintWareReport, TResultUse::Ignore),
    B("btnOpenSession", N_("Открыть смену")).Calls(M::OpenSession).Shows(&TfmReports::ShowKeysUpdate),
    B("btnCalculationReport", N_("Отчет о состоянии расчетов")).Calls(M::FNBuildCalculationStateReport)
        .Shows(&TfmReports::ShowCalculationReport),
};

} // namespace

TfmReports::TfmReports(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Отчеты"));
    // The 1 paired with the report area is its stretch, so the area takes whatever width the
    // button column leaves.
    SetPageLayout(this, Row({ButtonColumn(this, kButtons), {ReportArea(this, &TfmReports::Memo), 1}}));
}

// Only the model that reports it tells how the update of the keys went.
void TfmReports::ShowKeysUpdate(TReportLines &r, TDriver &d)
{
    // For every other model nothing is added, so the report holds only the call's own output.
    if (d.GetModelID() != kModelWithKeyUpdate)
        return;
    // The short status is requested and checked before the two key values are read from the
    // driver.
    Check(d.GetShortECRStatus());
    r.AddPlain(GetRes("Состояние обновления ключей:"));
    r.AddPlain(GetUpdateKeysResult(d.UpdateKeysResultCode(), d.UpdateKeysStatus()));
}

void TfmReports::ShowCalculationReport(TReportLines &r, TDriver &d)
{
    r.AddLine(GetRes("Номер ФД"), UInt32Text(d.DocumentNumber()));
    r.AddLine(GetRes("Фискальный признак"), UInt32Text(d.FiscalSign()));
    r.AddLine(GetRes("Кол-во неподтвержденных документов"), UInt32Text(d.DocumentCount()));
    // The driver keeps a date as a day count and a time as a fraction of a day, so their sum is
    // one moment: day 45000 plus 0.75 is 18:00 on that day.
    r.AddLine(GetRes("Дата первого неподтвержденного документа"), DateTimeToStr(d.Date() + d.Time()));
}
