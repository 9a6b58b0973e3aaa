/*
 * Shows the register's text for an error code. The code field feeds the driver's ErrorCode
 * property and the output field is filled from ErrorDescription, so one button click runs write,
 * query, read in that order.
 */
#include "testbench/pages/other/fmuCashCore.h"

#include "common/LangUtils.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QLineEdit>

namespace {

using F = TField<TfmCashCore>;
using B = TButton<TfmCashCore>;
using P = TProp;

const F kFields[] = {
    F::Int(&TfmCashCore::edtErrorCode, "edtErrorCode", N_("Код ошибки:"), "0").Feeds(P::ErrorCode),
    F::Output(&TfmCashCore::edtErrorDescription, "edtErrorDescription", N_("Описание:")).Feeds(P::ErrorDescription),
};

const B kButtons[] = {
    B("btnReadErrorDescription", N_("Получить описание ошибки")).Click(&TfmCashCore::btnReadErrorDescriptionClick),
};

} // namespace

TfmCashCore::TfmCashCore(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(FIXED_("CashCore"));
    SetPageLayout(this, Column({FieldGrid(this, kFields), ButtonRow(this, kButtons), Stretch()}));
}

// A failed query leaves the description empty rather than showing the previous one.
void TfmCashCore::btnReadErrorDescriptionClick()
{
    // Check ends the operation on a failing ReadErrorDescription, so ReadFields runs only after a
    // successful query. Clearing first keeps an old description from surviving a failure.
    RunOperation([this] {
        edtErrorDescription->clear();
        TDriver &d = *Driver();
        WriteFields(this, d, {P::ErrorCode});
        Check(d.ReadErrorDescription());
        ReadFields(this, d, {P::ErrorDescription});
    });
}
