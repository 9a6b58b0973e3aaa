/*
 * Lists the operation registers from 0 to 255 through a TRegisterListing, reading each by number
 * and ending normally at the first number the register answers with kNoSuchRegister. Some pairs of
 * registers hold the low and high 16-bit halves of one count. The pair table is chosen once per
 * run from the driver's CapFN, and the line of each pair's high register also shows the joined
 * 32-bit total.
 */
#include "testbench/pages/device_params/fmuWorkTotalizer.h"

#include "common/LangUtils.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using T = TfmWorkTotalizer;
using B = TButton<T>;

constexpr int kNameWidth = 50;
constexpr int kFirstReg = 0, kLastReg = 255;
// The register's answer for a number past its last operation register.
constexpr int kNoSuchRegister = 51;

// Pairs (low, high) of 16-bit registers that hold one count: with a fiscal storage, and without.
struct TPair {
    int Low;
    int High;
};
// The tables share only their first pair: with fiscal storage the second pair starts at 196,
// without it at 195.
constexpr TPair kPairsWithFN[] = {{185, 186}, {196, 197}, {198, 199}};
constexpr TPair kPairsWithoutFN[] = {{185, 186}, {195, 196}, {197, 198}};

const B kButtons[] = {
    B("btnReadAll", N_("Прочитать все")).Click(&T::btnReadAllClick),
    B("btnStop", N_("Прервать")).Into(&T::btnStop).Click(&T::btnStopClick),
};

} // namespace

// Only the low 16 bits of each argument are used. Example: Low 5, High 1 gives 65536 + 5 = 65541;
// Low 0xFFFF, High 0xFFFF gives 0xFFFFFFFF, which the signed cast turns into -1.
int JoinedCount(int Low, int High)
{
    constexpr quint32 kWord = 0xFFFF;
    return static_cast<qint32>(((static_cast<quint32>(High) & kWord) << 16) | (static_cast<quint32>(Low) & kWord));
}

TfmWorkTotalizer::TfmWorkTotalizer(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Операционные регистры"));
    SetPageLayout(this, Row({{ReportArea(this, &T::Memo), 1}, ButtonColumn(this, kButtons)}));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    FListing = std::make_unique<TRegisterListing>(this, Memo, btnStop);
}

void TfmWorkTotalizer::btnReadAllClick()
{
    // Queried on the first register read, then reused for every later number of the same run.
    std::optional<bool> hasFN;
    // Holds a pair's low count until its high register is read. Numbers go up one by one, so each
    // Low is read before its High.
    int low = 0;
    FListing->Run(N_("ОПЕРАЦИОННЫЕ РЕГИСТРЫ:"), kFirstReg, kLastReg, [&](TDriver &d, int n) {
        if (!hasFN)
            hasFN = d.CapFN();
        d.SetRegisterNumber(n);
        // Any nonzero result ends the list: kNoSuchRegister as the normal end, any other code as a
        // failure line that shows it.
        if (d.GetOperationReg() != 0) {
            if (d.ResultCode() == kNoSuchRegister)
                return TRegisterLine{TRegisterLine::End, QString()};
            return FailedLine(d);
        }
        const int count = d.ContentsOfOperationRegister();
        // When n is a pair's High, low still holds the count read at that pair's Low earlier in
        // this run.
        for (const TPair &p : *hasFN ? std::span<const TPair>(kPairsWithFN) : std::span<const TPair>(kPairsWithoutFN)) {
            if (n == p.Low)
                low = count;
            if (n == p.High)
                return TRegisterLine{TRegisterLine::Line,
                                     RegisterLineText(n, d.NameOperationReg(), kNameWidth,
                                                      QStringLiteral("%1 (Total: %2)").arg(count).arg(JoinedCount(low, count)))};
        }
        return TRegisterLine{TRegisterLine::Line, RegisterLineText(n, d.NameOperationReg(), kNameWidth, QString::number(count))};
    });
}
