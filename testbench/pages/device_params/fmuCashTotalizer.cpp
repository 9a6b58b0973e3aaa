/*
 * Lists cash registers 0..255 and extended registers 4096..4522 through one TRegisterListing,
 * which is given the memo and the Stop button. Each run hands the listing a callback that sets the
 * register number, reads the register, and returns either FailedLine's line or a line with the
 * number, the name and the value. Extended registers in kCountRegisters show as whole numbers;
 * every other register shows as an amount.
 */
#include "testbench/pages/device_params/fmuCashTotalizer.h"

#include "common/LangUtils.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

namespace {

using T = TfmCashTotalizer;
using B = TButton<T>;
using M = TMethod;

// Width of the name column in each register line.
constexpr int kNameWidth = 56;
constexpr int kFirstCashReg = 0, kLastCashReg = 255;
constexpr int kFirstExReg = 4096, kLastExReg = 4522;

// Extended registers that hold counts rather than amounts, in ascending order.
constexpr int kCountRegisters[] = {4228, 4229, 4230, 4243, 4256, 4269, 4282, 4283, 4285,
                                   4287, 4289, 4291, 4292, 4293, 4306, 4319, 4332, 4345,
                                   4346, 4348, 4350, 4352, 4354, 4355, 4357, 4359, 4361};
// ExRegisterValueText looks numbers up with binary_search, which needs this table in ascending
// order; the build fails otherwise.
static_assert(std::ranges::is_sorted(kCountRegisters));

const B kButtons[] = {
    B("btnReadCashRegs", N_("Прочитать денежные регистры")).Click(&T::btnReadCashRegsClick),
    B("btnReadExRegs", N_("Прочитать расширенные регистры (К)")).Click(&T::btnReadExRegsClick),
    B("btnFNCountersSync", N_("Синхронизировать регистры с счетчиками ФН")).Calls(M::FNCountersSync).KeepsOutput(),
    B("btnStop", N_("Прервать")).Into(&T::btnStop).Click(&T::btnStopClick),
};

} // namespace

QString ExRegisterValueText(TDriver &d, int Number, qint64 Content)
{
    if (!std::ranges::binary_search(kCountRegisters, Number))
        return d.AmountToStr(Content);
    // A count: the content rounded to a whole number (half away from zero).
    constexpr qint64 kUnit = 10000;
    // Integer division truncates toward zero, so half a unit is added away from zero first: 25000
    // gives 30000 / 10000 = 3, and -25000 gives -30000 / 10000 = -3.
    return QString::number((Content >= 0 ? Content + kUnit / 2 : Content - kUnit / 2) / kUnit);
}

TfmCashTotalizer::TfmCashTotalizer(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Денежные регистры"));
    SetPageLayout(this, Row({{ReportArea(this, &T::Memo), 1}, ButtonColumn(this, kButtons)}));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Created after the layout, so Memo and btnStop already exist when the listing takes them.
    FListing = std::make_unique<TRegisterListing>(this, Memo, btnStop);
}

void TfmCashTotalizer::btnReadCashRegsClick()
{
    FListing->Run(N_("ДЕНЕЖНЫЕ РЕГИСТРЫ:"), kFirstCashReg, kLastCashReg, [](TDriver &d, int n) {
        d.SetRegisterNumber(n);
        if (d.GetCashReg() != 0)
            return FailedLine(d);
        return TRegisterLine{TRegisterLine::Line, RegisterLineText(n, d.NameCashReg(), kNameWidth, d.AmountToStr(d.ContentsOfCashRegister()))};
    });
}

void TfmCashTotalizer::btnReadExRegsClick()
{
    FListing->Run(N_("ДЕНЕЖНЫЕ РЕГИСТРЫ (К):"), kFirstExReg, kLastExReg, [](TDriver &d, int n) {
        d.SetRegisterNumber(n);
        if (d.GetCashRegEx() != 0)
            return FailedLine(d);
        return TRegisterLine{TRegisterLine::Line,
                             RegisterLineText(n, d.NameCashRegEx(), kNameWidth, ExRegisterValueText(d, n, d.ContentsOfCashRegister()))};
    });
}
