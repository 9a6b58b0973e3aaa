/*
 * Requests the tax inspector's short reports over a range of shifts or dates, and the activation
 * parameters of the journal; every button first asks through ConfirmNI. The two range buttons show
 * the four totals through ShowTotals and read all four range bounds back into the fields. The
 * activation button shows the date, shift and journal number through ShowActivation. After any of
 * the three, ClearPageIfFailed empties all seven answer fields when the result code is nonzero.
 */
#include "testbench/pages/service/fmuTaxOfficer2.h"

#include "common/DateText.h"
#include "common/LangUtils.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/service/untTaxOfficer.h"
#include "testbench/shell/untPageKit.h"

#include <QDateEdit>
#include <QLineEdit>

namespace {

using Page = TfmTaxOfficer2;
using F = TField<Page>;
using B = TButton<Page>;
using P = TProp;
using M = TMethod;

// Shift numbers and the activation number start at 1, not 0.
const F kRangeFields[] = {
    F::Int(&Page::edtFirstSessionNumber, "edtFirstSessionNumber", N_("Начальная смена:"), "1").Feeds(P::FirstSessionNumber),
    F::Int(&Page::edtLastSessionNumber, "edtLastSessionNumber", N_("Конечная смена:"), "1").Feeds(P::LastSessionNumber),
    F::Date(&Page::dtpFirstSessionDate, "dtpFirstSessionDate", N_("Начальная дата:")).Feeds(P::FirstSessionDate),
    F::Date(&Page::dtpLastSessionDate, "dtpLastSessionDate", N_("Конечная дата:")).Feeds(P::LastSessionDate),
    F::Int(&Page::edtRegistrationNumber, "edtRegistrationNumber", N_("№ активизации:"), "1").Feeds(P::RegistrationNumber),
};

// Output only, filled by ShowTotals or ShowActivation and emptied together by ClearPageIfFailed.
const F kAnswerFields[] = {
    F::Output(&Page::edtSessionNumber, "edtSessionNumber", N_("Номер смены:")),
    F::Output(&Page::edtDate, "edtDate", N_("Дата:")),
    F::Output(&Page::edtEKLZNumber, "edtEKLZNumber", N_("Регистр. номер:")),
    F::Output(&Page::edtSumm1, "edtSumm1", N_("Продажа:")),
    F::Output(&Page::edtSumm2, "edtSumm2", N_("Покупка:")),
    F::Output(&Page::edtSumm3, "edtSumm3", N_("Возврат продаж:")),
    F::Output(&Page::edtSumm4, "edtSumm4", N_("Возврат покупок:")),
};

const TFieldRefs kRange = {P::FirstSessionNumber, P::LastSessionNumber, P::FirstSessionDate, P::LastSessionDate};

// Each range report writes only its own pair of bounds, shifts or dates, yet all three buttons
// share one clearing handler.
const B kButtons[] = {
    B("btnShortReportInSessionRange", N_("Запрос короткого отчета по диапазону смен")).AsksWith(&Page::ConfirmNI)
        .Writes({P::FirstSessionNumber, P::LastSessionNumber}).Calls(M::GetShortReportInSessionRange).Reads(kRange)
        .Shows(&Page::ShowTotals).Then(&Page::ClearPageIfFailed),
    B("btnShortReportInDatesRange", N_("Запрос короткого отчета по диапазону дат")).AsksWith(&Page::ConfirmNI)
        .Writes({P::FirstSessionDate, P::LastSessionDate}).Calls(M::GetShortReportInDatesRange).Reads(kRange)
        .Shows(&Page::ShowTotals).Then(&Page::ClearPageIfFailed),
    B("btnReadEKLZActivizationParams", N_("Чтение параметров активизации ЭКЛЗ")).AsksWith(&Page::ConfirmNI)
        .Writes({P::RegistrationNumber}).Calls(M::ReadEKLZActivizationParams)
        .Shows(&Page::ShowActivation).Then(&Page::ClearPageIfFailed),
};

} // namespace

TfmTaxOfficer2::TfmTaxOfficer2(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("НИ 2"));
    SetPageLayout(this, Row({{Column({FieldGrid(this, kRangeFields), FieldGrid(this, kAnswerFields), Stretch()}), 1},
                             ButtonColumn(this, kButtons)}));
}

// Unlike TfmTaxOfficer::ConfirmNI, this does not look at the register's lock. ConfirmTaxPassword
// still skips the question once the password has been entered.
bool TfmTaxOfficer2::ConfirmNI() { return ConfirmTaxPassword(this, *Driver()); }

void TfmTaxOfficer2::ShowTotals(TDriver &d)
{
    // The driver's AmountToStr formats the amounts. The shift, date and journal number fields keep
    // whatever an earlier call left there.
    edtSumm1->setText(d.AmountToStr(d.Summ1()));
    edtSumm2->setText(d.AmountToStr(d.Summ2()));
    edtSumm3->setText(d.AmountToStr(d.Summ3()));
    edtSumm4->setText(d.AmountToStr(d.Summ4()));
}

void TfmTaxOfficer2::ShowActivation(TDriver &d)
{
    edtDate->setText(DateToStr(d.Date()));
    edtSessionNumber->setText(QString::number(d.SessionNumber()));
    edtEKLZNumber->setText(d.EKLZNumber());
}

void TfmTaxOfficer2::ClearPageIfFailed()
{
    if (Driver()->ResultCode() == 0)
        return;
    // Empties the totals and the activation fields alike, whichever button failed, since one
    // handler serves all three.
    for (QLineEdit *field : {edtDate, edtSessionNumber, edtSumm1, edtSumm2, edtSumm3, edtSumm4, edtEKLZNumber})
        field->clear();
}
