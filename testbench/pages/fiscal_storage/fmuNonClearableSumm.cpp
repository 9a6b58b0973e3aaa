/*
 * Shows the storage's non-resettable totals as text. For the plain request, the button itself
 * makes the driver call and ShowSumms prints four totals. The extended buttons instead call
 * ReadNonClearableSummEx, which sets the receipt type, asks the driver and prints one block.
 * AmountText formats every amount.
 */
#include "testbench/pages/fiscal_storage/fmuNonClearableSumm.h"

#include "common/LangUtils.h"
#include "common/ReportLines.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QComboBox>
#include <QLocale>
#include <QPlainTextEdit>

namespace {

using F = TField<TfmNonClearableSumm>;
using B = TButton<TfmNonClearableSumm>;
using P = TProp;
using M = TMethod;

constexpr int kCorrection = 5;
constexpr int kTotalWidth = 25;

// ShowChosenType passes this field's value as the receipt type; CheckTypeToStr names types 1 to 5
// in the same order as these items.
const F kFields[] = {
    F::List(&TfmNonClearableSumm::cbCheckType, "cbCheckType", N_("Тип:"),
            IndexItems({N_("Приход"), N_("Возврат прихода"), N_("Расход"), N_("Возврат расхода"), N_("Коррекция")}, 1)),
};

// Only the first button has its driver call made before its Show method; the other two make their
// calls inside their Show methods.
const B kButtons[] = {
    B("btnGetNonClearableSumm", N_("Запрос необнуляемых сумм")).Calls(M::FNGetNonClearableSumm).Shows(&TfmNonClearableSumm::ShowSumms),
    B("btnGetNonClearableSummEx", N_("Запрос необнуляемых сумм (расш.)")).Shows(&TfmNonClearableSumm::ShowChosenType),
    B("btnGetAllNonClearableSummEx", N_("Запрос всех необн. сумм (расш.)")).Shows(&TfmNonClearableSumm::ShowAllTypes),
};

// The type word of an extended block's heading.
QString CheckTypeToStr(int Type)
{
    switch (Type) {
    case 1: return GetRes("прихода");
    case 2: return GetRes("возврата прихода");
    case 3: return GetRes("расхода");
    case 4: return GetRes("возврата расхода");
    case 5: return GetRes("коррекции");
    default: return QString();
    }
}

QString SummLine(const QString &Label, qint64 Summ) { return Label + QStringLiteral(": ") + AmountText(Summ); }

// Index runs from 1 to 16 and maps onto Summ1 to Summ16.
qint64 Summ(TDriver &d, int Index)
{
    static const TProp summs[] = {P::Summ1,  P::Summ2,  P::Summ3,  P::Summ4,  P::Summ5,  P::Summ6,  P::Summ7,  P::Summ8,
                                  P::Summ9,  P::Summ10, P::Summ11, P::Summ12, P::Summ13, P::Summ14, P::Summ15, P::Summ16};
    return d.value(summs[Index - 1]).toLongLong();
}

// The extended block of one receipt type.
void ReadNonClearableSummEx(TReportLines &r, TDriver &d, int Type)
{
    d.SetCheckType(Type);
    Check(d.FNGetNonClearableSummEx());
    // The heading uses the type the driver holds after the request, not Type itself; a type
    // CheckTypeToStr does not know leaves an empty word.
    r.AddPlain(QStringLiteral("%1 %2:").arg(GetRes("Необн. суммы"), CheckTypeToStr(d.CheckType())));
    // A correction block lists only Summ1 to Summ4, with no total; the labels are padded with
    // blanks so the amounts line up.
    if (Type == kCorrection) {
        const char *labels[] = {N_("Коррекция прихода         "), N_("Коррекция возврата прихода"),
                                N_("Коррекция расхода         "), N_("Коррекция возврата расхода")};
        for (int i = 1; i <= 4; ++i)
            r.AddPlain(SummLine(GetRes(labels[i - 1]), Summ(d, i)));
        return;
    }
    qint64 total = 0;
    // The property names are padded to six characters ("Summ1 ", "Summ16"), and their sum is
    // printed under a dashed line.
    for (int i = 1; i <= 16; ++i) {
        r.AddPlain(SummLine(QStringLiteral("Summ%1").arg(i).leftJustified(6, QLatin1Char(' ')), Summ(d, i)));
        total += Summ(d, i);
    }
    r.AddPlain(QString(kTotalWidth, QLatin1Char('-')));
    r.AddPlain(SummLine(QStringLiteral("Total "), total));
}

} // namespace

QString AmountText(qint64 Summ)
{
    // Rounded half away from zero to kopecks, in whole numbers: exact for every amount.
    const qint64 kopecks = (Summ >= 0 ? Summ + 50 : Summ - 50) / 100;
    const qint64 whole = kopecks / 100;
    const int cents = int(std::abs(kopecks % 100));
    // A negative whole part already carries its minus sign; only for whole 0 is it added by hand,
    // e.g. -5000 gives -50 kopecks and "-0.50".
    const QString sign = kopecks < 0 && whole == 0 ? QStringLiteral("-") : QString();
    return sign + QString::number(whole) + QLocale::system().decimalPoint() + QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
}

TfmNonClearableSumm::TfmNonClearableSumm(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Необнуляемые суммы"));
    TReportOptions report;
    report.CaretToStart = true;
    SetPageLayout(this, Column({FieldRow(this, kFields), ButtonRow(this, kButtons), {ReportArea(this, &TfmNonClearableSumm::Memo, report), 1}}));
    // No wrapping keeps the padded columns aligned.
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
}

void TfmNonClearableSumm::ShowSumms(TReportLines &r, TDriver &d)
{
    r.AddPlain(SummLine(GetRes("Приход"), d.Summ1()));
    r.AddPlain(SummLine(GetRes("Возврат прихода"), d.Summ2()));
    r.AddPlain(SummLine(GetRes("Расход"), d.Summ3()));
    r.AddPlain(SummLine(GetRes("Возврат расхода"), d.Summ4()));
}

void TfmNonClearableSumm::ShowChosenType(TReportLines &r, TDriver &d)
{
    ReadNonClearableSummEx(r, d, int(FieldValue(cbCheckType).toLongLong()));
}

// Covers types 1 to 4 only; correction is shown only through the chosen-type button.
void TfmNonClearableSumm::ShowAllTypes(TReportLines &r, TDriver &d)
{
    // Drawn once at the end: the area does not repaint between the blocks.
    Memo->setUpdatesEnabled(false);
    // The destructor turns repainting back on even when a driver call in the loop raises.
    struct TRepaint {
        QPlainTextEdit *Memo;
        ~TRepaint() { Memo->setUpdatesEnabled(true); }
    } repaint{Memo};
    for (int type = 1; type <= 4; ++type) {
        ReadNonClearableSummEx(r, d, type);
        r.AddPlain(QString(kTotalWidth, QLatin1Char('-')));
    }
}
