/*
 * Builds the presenter page: a column of buttons beside a report area. The three output buttons
 * share OutputReceipt, which sets the driver's receipt output type and then asks it to output the
 * receipt. The shutter buttons call the driver directly and ignore its result. The state button
 * calls GetECRStatus, and ShowState then writes the two paper sensors as yes/no lines.
 */
#include "testbench/pages/other/fmuPresenter.h"

#include "common/LangUtils.h"
#include "common/ReportLines.h"
#include "common/untTypes.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QPlainTextEdit>

namespace {

using B = TButton<TfmPresenter>;
using M = TMethod;

// ReceiptOutputType: hand the receipt out, hold it, hand it out and hold it.
enum { kOutput = 0, kHold = 1, kOutputAndHold = 2 };

// The shutter buttons use TResultUse::Ignore, so their driver calls run without the result being
// used; only the state button is paired with ShowState.
const B kButtons[] = {
    B("btnOutput", N_("Выдать чек")).Click(&TfmPresenter::btnOutputClick),
    B("btnHold", N_("Фиксировать чек")).Click(&TfmPresenter::btnHoldClick),
    B("btnOutputAndHold", N_("Выдать чек с фиксацией")).Click(&TfmPresenter::btnOutputAndHoldClick),
    B("btnOpenScreen", N_("Открыть заслонку")).Calls(M::OpenScreen, TResultUse::Ignore).KeepsOutput(),
    B("btnCloseScreen", N_("Закрыть заслонку")).Calls(M::CloseScreen, TResultUse::Ignore).KeepsOutput(),
    B("btnGetState", N_("Получить состояние")).Calls(M::GetECRStatus).Shows(&TfmPresenter::ShowState),
};

} // namespace

TfmPresenter::TfmPresenter(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Презентер"));
    TReportOptions options;
    SetPageLayout(this, Row({ButtonColumn(this, kButtons), {ReportArea(this, &TfmPresenter::Memo, options), 1}}));
}

void TfmPresenter::btnOutputClick() { OutputReceipt(kOutput); }
void TfmPresenter::btnHoldClick() { OutputReceipt(kHold); }
void TfmPresenter::btnOutputAndHoldClick() { OutputReceipt(kOutputAndHold); }

void TfmPresenter::OutputReceipt(int Type)
{
    // Type is captured by value and set on the driver before OutputReceipt, so the call that
    // follows runs with that output type.
    RunOperation([Type] {
        TDriver &d = *Driver();
        d.SetReceiptOutputType(Type);
        d.OutputReceipt();
    });
}

// Paired with GetECRStatus in the button table, so PresenterIn and PresenterOut are read after
// that status call; each line is the label, a space, then yes or no.
void TfmPresenter::ShowState(TReportLines &r, TDriver &d)
{
    r.AddPlain(GetRes("Бумага на входе в накопитель") + QLatin1Char(' ') + BoolToYesNo(d.PresenterIn()));
    r.AddPlain(GetRes("Бумага на выходе из накопителя") + QLatin1Char(' ') + BoolToYesNo(d.PresenterOut()));
}
