/*
 * Lets the tax inspector fiscalise the register, read its fiscalisation parameters, and print
 * fiscal reports over a range of shifts or dates, with each button described by one table entry.
 * An entry names its question, the properties it writes from the fields, the driver method it
 * calls, and how the answer returns: through a Shows handler or a Reads list of properties. The
 * two Then handlers empty the answer fields when the driver's result code is nonzero. Every button
 * except fiscalisation asks through ConfirmNI. Fiscalisation first adds a warning that it cannot
 * be undone.
 */
#include "testbench/pages/service/fmuTaxOfficer.h"

#include "common/DateText.h"
#include "common/LangUtils.h"
#include "common/untUtil.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/service/untTaxOfficer.h"
#include "testbench/shell/untPageDialogs.h"
#include "testbench/shell/untPageKit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {

using Page = TfmTaxOfficer;
using F = TField<Page>;
using B = TButton<Page>;
using P = TProp;
using M = TMethod;

// Digits and the full stop only; other keys are swallowed.
constexpr const char kNumberKeys[] = "[0-9.]*";
// Length limit for the three typed fiscalisation inputs: edtNewPasswordTI, edtRNM and edtINN.
constexpr int kTextLength = 100;

// NotSaved keeps the inspector's new password out of the stored page settings. The last three
// fields are outputs, filled by ShowFiscalization and, except the remaining count, by
// ShowParameters.
const F kFiscalizationFields[] = {
    F::Int(&Page::edtNewPasswordTI, "edtNewPasswordTI", N_("Новый пароль НИ:"), "0")
        .Feeds(P::NewPasswordTI).MaxLength(kTextLength).Keys(kNumberKeys).LengthChecked(N_("Новый пароль НИ"))
        .ConversionErrorOnly().NotSaved(),
    F::Text(&Page::edtRNM, "edtRNM", N_("РНМ:"), "0").Feeds(P::RNM).MaxLength(kTextLength).Keys(kNumberKeys),
    F::Text(&Page::edtINN, "edtINN", N_("ИНН:"), "0").Feeds(P::INN).MaxLength(kTextLength).Keys(kNumberKeys),
    F::Int(&Page::edtRegistrationNumber, "edtRegistrationNumber", N_("Номер фискализации:")).Feeds(P::RegistrationNumber),
    F::Output(&Page::edtFreeRegistration, "edtFreeRegistration", N_("Количество оставшихся фискализаций:")),
    F::Output(&Page::edtSessionNumber, "edtSessionNumber", N_("Номер смены перед фискализацией:")),
    F::Output(&Page::edtDate, "edtDate", N_("Дата фискализации:")),
};

// After the range button and both report buttons, all four range properties are read back into
// these fields through kRange.
const F kRangeFields[] = {
    F::Int(&Page::edtFirstSessionNumber, "edtFirstSessionNumber", N_("Начальная смена:")).Feeds(P::FirstSessionNumber),
    F::Int(&Page::edtLastSessionNumber, "edtLastSessionNumber", N_("Конечная смена:")).Feeds(P::LastSessionNumber),
    F::Date(&Page::dtpFirstSessionDate, "dtpFirstSessionDate", N_("Начальная дата:")).Feeds(P::FirstSessionDate),
    F::Date(&Page::dtpLastSessionDate, "dtpLastSessionDate", N_("Конечная дата:")).Feeds(P::LastSessionDate),
    F::List(&Page::cbReportType, "cbReportType", N_("Тип отчета:"), IndexItems({N_("короткий"), N_("длинный")})).Feeds(P::ReportType),
};

// Shared by three buttons so they all refresh the same four fields, even when a report wrote only
// two of them.
const TFieldRefs kRange = {P::FirstSessionNumber, P::LastSessionNumber, P::FirstSessionDate, P::LastSessionDate};

// Fiscalisation writes the new password, РНМ and ИНН. The parameters button writes only the
// fiscalisation number. The date report writes only the dates and the shift report only the shift
// numbers, each together with the report type.
const B kButtons[] = {
    B("btnFiscalization", N_("Фискализация")).AsksWith(&Page::ConfirmFiscalization)
        .Writes({P::NewPasswordTI, P::RNM, P::INN}).Calls(M::Fiscalization)
        .Shows(&Page::ShowFiscalization).Then(&Page::ClearFiscalizationIfFailed),
    B("btnGetFiscalizationParameters", N_("Параметры фискализации")).AsksWith(&Page::ConfirmNI)
        .Writes({P::RegistrationNumber}).Calls(M::GetFiscalizationParameters)
        .Shows(&Page::ShowParameters).Then(&Page::ClearParametersIfFailed),
    B("btnGetRangeDatesAndSessions", N_("Получить диапазон дат и смен")).AsksWith(&Page::ConfirmNI)
        .Calls(M::GetRangeDatesAndSessions).Reads(kRange),
    B("btnFiscalReportForDatesRange", N_("Отчёт по диапазону дат")).AsksWith(&Page::ConfirmNI)
        .Writes({P::ReportType, P::FirstSessionDate, P::LastSessionDate}).Calls(M::FiscalReportForDatesRange).Reads(kRange),
    B("btnFiscalReportForSessionRange", N_("Отчёт по диапазону смен")).AsksWith(&Page::ConfirmNI)
        .Writes({P::ReportType, P::FirstSessionNumber, P::LastSessionNumber}).Calls(M::FiscalReportForSessionRange).Reads(kRange),
    B("btnInterruptFullReport", N_("Прервать полный отчёт")).AsksWith(&Page::ConfirmNI).Calls(M::InterruptFullReport),
    B("btnPrintOperationalTaxReport", N_("Оперативный отчет НИ")).AsksWith(&Page::ConfirmNI).Calls(M::PrintOperationalTaxReport),
};

} // namespace

TfmTaxOfficer::TfmTaxOfficer(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("НИ"));
    const std::vector<QPushButton *> buttons = MakeButtons(this, kButtons);
    // The field column gets stretch factor 1 so it takes the extra width, while the button column
    // keeps its size.
    SetPageLayout(this, Row({{Column({Group(N_("Фискализация"), FieldGrid(this, kFiscalizationFields)),
                                      Group(N_("Фискальные отчеты"), FieldGrid(this, kRangeFields)), Stretch()}), 1},
                             ButtonColumnOf(buttons)}));
}

bool TfmTaxOfficer::ConfirmNI()
{
    TDriver &d = *Driver();
    // A register without the inspector's lock goes on with no question. With the lock,
    // ConfirmTaxPassword decides.
    return !d.CapTaxPasswordLock() || ConfirmTaxPassword(this, d);
}

bool TfmTaxOfficer::ConfirmFiscalization()
{
    // The warning appears only on a register with the lock. A yes then leads to the password
    // question, so a fiscalisation there can need two answers.
    if (Driver()->CapTaxPasswordLock() &&
        !WarnYesNo(this, GetRes("Внимание!"), GetRes("Фискализацию аппарата нельзя отменить.") + QLatin1Char('\n') +
                                                   GetRes("Вы хотите продолжить?")))
        return false;
    return ConfirmNI();
}

void TfmTaxOfficer::ShowFiscalization(TDriver &d)
{
    // Fills the fiscalisation answer, including the registration number that the parameters button
    // uses as input. The typed password, РНМ and ИНН stay as entered.
    edtRegistrationNumber->setText(QString::number(d.RegistrationNumber()));
    edtFreeRegistration->setText(QString::number(d.FreeRegistration()));
    edtSessionNumber->setText(QString::number(d.SessionNumber()));
    edtDate->setText(DateToStr(d.Date()));
}

void TfmTaxOfficer::ShowParameters(TDriver &d)
{
    edtNewPasswordTI->setText(QString::number(d.NewPasswordTI()));
    // Overwrites the three typed inputs with what the register returned. РНМ and ИНН pass through
    // GetRNM and GetINN before display.
    edtRNM->setText(GetRNM(d.RNM()));
    edtINN->setText(GetINN(d.INN()));
    edtSessionNumber->setText(QString::number(d.SessionNumber()));
    edtDate->setText(DateToStr(d.Date()));
}

void TfmTaxOfficer::ClearFiscalizationIfFailed()
{
    // Only a nonzero result code clears. The registration number is kept, as are the typed inputs.
    if (Driver()->ResultCode() == 0)
        return;
    edtFreeRegistration->clear();
    edtSessionNumber->clear();
    edtDate->clear();
}

void TfmTaxOfficer::ClearParametersIfFailed()
{
    // Clears only the date and shift. The password, РНМ and ИНН that ShowParameters would have
    // filled keep their previous text.
    if (Driver()->ResultCode() == 0)
        return;
    edtDate->clear();
    edtSessionNumber->clear();
}
