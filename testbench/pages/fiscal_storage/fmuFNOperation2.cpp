/*
 * Builds the correction receipt page: three grids of fields that feed driver properties, four
 * buttons and a report area. Each button hands a lambda to RunReport, which supplies the report
 * lines and the driver. The lambdas write the page's properties, call the register's correction
 * commands through Check, and list the receipt number, document number and fiscal sign. "Begin"
 * only opens a correction. Build v2 writes every sum and kind and then builds. The grounds variant
 * opens, sends the grounds tags and builds in one run. v1 sends only the first sum and the
 * calculation sign.
 */
#include "testbench/pages/fiscal_storage/fmuFNOperation2.h"

#include "common/LangUtils.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using F = TField<TfmFNOperation2>;
using B = TButton<TfmFNOperation2>;
using P = TProp;

// Tag numbers passed to the driver's tag-sending calls in SendTags: the first with the grounds
// document's number as a string, the second with its date as Unix time.
constexpr int kGroundsNumber = 1179;
constexpr int kGroundsDate = 1178;
// Caps the typed grounds number, so SendTags never sends a number string longer than 32
// characters.
constexpr int kMaxDocNumberLength = 32;

// The list codes, not the indexes, are what the fields feed. The calculation sign gives 1 or 3,
// and the tax system codes are the single bits 1 to 32.
const F kKindFields[] = {
    F::List(&TfmFNOperation2::cbCorrectionType, "cbCorrectionType", N_("Тип коррекции:"),
            IndexItems({N_("0. Cамостоятельно "), N_("1. По предписанию")}))
        .Feeds(P::CorrectionType),
    F::List(&TfmFNOperation2::cbCalculationSign, "cbCalculationSign", N_("Признак расчета:"),
            {{N_("1. Коррекция прихода"), 1}, {N_("3. Коррекция расхода"), 3}})
        .Feeds(P::CalculationSign),
    F::List(&TfmFNOperation2::cbTaxSystem, "cbTaxSystem", N_("Сист. налогообл.:"),
            {{N_("Общая"), 1}, {N_("УСН доход"), 2}, {N_("УСН доход - расход"), 4}, {N_("ЕНВД"), 8}, {N_("ЕСН"), 16}, {N_("ПСН"), 32}})
        .Feeds(P::TaxType),
    F::Check(&TfmFNOperation2::chkAddTaxes, "chkAddTaxes", N_("Передавать суммы НДС: 5%, 7%, 5/105, 7/107  ")).Feeds(P::AddTaxesEnabled),
    F::Text(&TfmFNOperation2::edtDocNumber, "edtDocNumber", N_("Номер док-та основания:"), "0").MaxLength(kMaxDocNumberLength),
    F::Date(&TfmFNOperation2::dtpDate, "dtpDate", N_("Дата док-та основания корр.:")),
};

// The sums are split across two arrays only so that they fill two grid columns. Every field here
// and in kSumFields2 is listed again in BuildCorrection2's WriteFields call.
const F kSumFields[] = {
    F::Amount(&TfmFNOperation2::edtSumm1, "edtSumm1", N_("Сумма расчета:")).Feeds(P::Summ1),
    F::Amount(&TfmFNOperation2::edtSumm2, "edtSumm2", N_("Сумма по чеку нал:")).Feeds(P::Summ2),
    F::Amount(&TfmFNOperation2::edtSumm3, "edtSumm3", N_("Сумма по чеку безналичн.:")).Feeds(P::Summ3),
    F::Amount(&TfmFNOperation2::edtSumm4, "edtSumm4", N_("Сумма по чеку предопл:")).Feeds(P::Summ4),
    F::Amount(&TfmFNOperation2::edtSumm5, "edtSumm5", N_("Сумма по чеку постопл.:")).Feeds(P::Summ5),
    F::Amount(&TfmFNOperation2::edtSumm6, "edtSumm6", N_("Сумма по чеку встречн. предост.:")).Feeds(P::Summ6),
    F::Amount(&TfmFNOperation2::edtSumm7, "edtSumm7", N_("Сумма НДС 22%:")).Feeds(P::Summ7),
    F::Amount(&TfmFNOperation2::edtSumm8, "edtSumm8", N_("Сумма НДС 10%:")).Feeds(P::Summ8),
};

const F kSumFields2[] = {
    F::Amount(&TfmFNOperation2::edtSumm9, "edtSumm9", N_("Сумма расч. по ставке 0%:")).Feeds(P::Summ9),
    F::Amount(&TfmFNOperation2::edtSumm10, "edtSumm10", N_("Сумма расч. по чеку без НДС:")).Feeds(P::Summ10),
    F::Amount(&TfmFNOperation2::edtSumm11, "edtSumm11", N_("Сумма расч. по расч. ст.22/122:")).Feeds(P::Summ11),
    F::Amount(&TfmFNOperation2::edtSumm12, "edtSumm12", N_("Сумма расч. по расч. ст.10/110:")).Feeds(P::Summ12),
    F::Amount(&TfmFNOperation2::edtSumm17, "edtSumm17", N_("Сумма НДС 5%")).Feeds(P::Summ17),
    F::Amount(&TfmFNOperation2::edtSumm18, "edtSumm18", N_("Сумма НДС 7%")).Feeds(P::Summ18),
    F::Amount(&TfmFNOperation2::edtSumm19, "edtSumm19", N_("Сумма  рас. рпл расч. ст. 5/105")).Feeds(P::Summ19),
    F::Amount(&TfmFNOperation2::edtSumm20, "edtSumm20", N_("Сумма  рас. рпл расч. ст. 7/107")).Feeds(P::Summ20),
};

const B kButtons[] = {
    B("btnBeginCorrection", N_("Начать форм. чека коррекции (ФФД 1.05)")).Click(&TfmFNOperation2::btnBeginClick),
    B("btnBuildCorrection2", N_("Сформировать чек коррекции v2 (ФФД 1.05)")).Click(&TfmFNOperation2::btnBuild2Click),
    B("btnBuildCorrectionWithGrounds", N_("Сформировать чек коррекции с основанием (ФФД 1.05)"))
        .Click(&TfmFNOperation2::btnBuildWithGroundsClick),
    B("btnBuildCorrection1", N_("Сформировать чек коррекции v1 (устаревш.)")).Click(&TfmFNOperation2::btnBuild1Click),
};

// Each number is cast to quint32 so it shows unsigned: a driver value of -1 would read 4294967295.
void ShowResult(TReportLines &r, TDriver &d)
{
    r.AddLine(GetRes(N_("Номер чека")), QString::number(quint32(d.ReceiptNumber())));
    r.AddLine(GetRes(N_("Номер ФД")), QString::number(quint32(d.DocumentNumber())));
    r.AddLine(GetRes(N_("Фискальный признак")), QString::number(quint32(d.FiscalSign())));
}

} // namespace

TfmFNOperation2::TfmFNOperation2(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Чек коррекции (ФФД 1.05)"));
    // The three grids share the width equally at stretch 2 each. The buttons sit in two columns,
    // and the report area with stretch 1 takes the remaining height.
    SetPageLayout(this, Column({Row({{FieldGrid(this, kKindFields), 2}, {FieldGrid(this, kSumFields), 2}, {FieldGrid(this, kSumFields2), 2}}),
                                ButtonGrid(this, kButtons, 2), {ReportArea(this, &TfmFNOperation2::Memo), 1}}));
}

void TfmFNOperation2::SendTags(TDriver &d)
{
    d.SendTagStr(kGroundsNumber, edtDocNumber->text());
    // The grounds document's day, at midnight whatever time the control holds.
    d.SendTagUnixTime(kGroundsDate, FieldValue(dtpDate).toDouble());
}

void TfmFNOperation2::BuildCorrection2(TReportLines &r, TDriver &d)
{
    // All sums and kinds are written before the build, so the register takes the whole correction
    // from this one call.
    WriteFields(this, d, {P::Summ1, P::Summ2, P::Summ3, P::Summ4, P::Summ5, P::Summ6, P::Summ7, P::Summ8, P::Summ9, P::Summ10,
                          P::Summ11, P::Summ12, P::Summ17, P::Summ18, P::Summ19, P::Summ20, P::AddTaxesEnabled,
                          P::CorrectionType, P::CalculationSign, P::TaxType});
    Check(d.FNBuildCorrectionReceipt2());
    ShowResult(r, d);
}

void TfmFNOperation2::btnBeginClick()
{
    // Only opens the correction. The sums and the build follow from "v2" afterwards, unless the
    // grounds button is used instead.
    RunReport(*this, [](TReportLines &, TDriver &d) { Check(d.FNBeginCorrectionReceipt()); });
}

void TfmFNOperation2::btnBuild2Click()
{
    RunReport(*this, [this](TReportLines &r, TDriver &d) { BuildCorrection2(r, d); });
}

void TfmFNOperation2::btnBuildWithGroundsClick()
{
    // The grounds tags go after the correction is opened and before it is built, in the same run.
    RunReport(*this, [this](TReportLines &r, TDriver &d) {
        Check(d.FNBeginCorrectionReceipt());
        SendTags(d);
        BuildCorrection2(r, d);
    });
}

void TfmFNOperation2::btnBuild1Click()
{
    RunReport(*this, [this](TReportLines &r, TDriver &d) {
        // The older build takes only the calculation sum and the check type. Choosing "3.
        // Коррекция расхода" sets check type 3. The other sums, kinds and grounds fields are not
        // sent.
        WriteFields(this, d, {P::Summ1});
        d.SetCheckType(FieldValue(cbCalculationSign).toInt());
        Check(d.FNBuildCorrectionReceipt());
        ShowResult(r, d);
    });
}
