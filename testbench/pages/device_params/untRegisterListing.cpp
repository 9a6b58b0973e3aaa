/*
 * Drives the register listings. Run writes a heading and a rule into the memo, then calls ReadOne
 * for each number from First to Last inside a page loop and appends the text it returns. The Stop
 * button and the loop's cancel both set FStopped, which is checked before each read. The stop
 * button is enabled only while the loop body runs, and afterwards the caret goes back to the top.
 */
#include "testbench/pages/device_params/untRegisterListing.h"

#include "common/LangUtils.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageLoop.h"
#include "testbench/shell/untPages.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace {
constexpr int kRuleWidth = 54;
}

TRegisterLine FailedLine(TDriver &d)
{
    return {TRegisterLine::Failed, QStringLiteral("<%1: %2 %3>")
                                       .arg(GetRes("Прервано в результате ошибки"))
                                       .arg(d.ResultCode())
                                       .arg(d.ResultCodeDescription())};
}

QString RegisterLineText(int Number, const QString &Name, int NameWidth, const QString &Value)
{
    // The number is right-aligned in three places and the name padded to NameWidth, so the colons
    // line up. Example: 7, "Sales", 10, "12" gives "   7.Sales      : 12".
    return QStringLiteral(" %1.%2 : %3").arg(Number, 3).arg(Name.leftJustified(NameWidth, QLatin1Char(' ')), Value);
}

TRegisterListing::TRegisterListing(TPage *Page, QPlainTextEdit *Memo, QPushButton *StopButton)
    : FPage(Page), FMemo(Memo), FStopButton(StopButton)
{
    // Disabled until a run starts, so a stop can be asked for only while registers are being read.
    HoldDisabled(FStopButton, true);
}

void TRegisterListing::Run(const char *Heading, int First, int Last, const std::function<TRegisterLine(TDriver &, int)> &ReadOne)
{
    // Reset on each run, so a stop from the previous run does not end this one at once.
    FStopped = false;
    RunPageLoop(
        FPage, [this] { FStopped = true; },
        [&](TPageLoop &Loop) {
            HoldDisabled(FStopButton, false);
            // An empty line, then the heading.
            FMemo->setPlainText(QStringLiteral("\n ") + GetRes(Heading));
            FMemo->appendPlainText(QLatin1Char(' ') + QString(kRuleWidth, QLatin1Char('-')));
            TDriver &d = *Driver();
            // The counter is a qint64, so a Last of INT_MAX still ends the loop instead of
            // overflowing the counter.
            for (qint64 n = First; n <= Last; ++n) {
                if (FStopped) {
                    FMemo->appendPlainText(QStringLiteral("<%1>").arg(GetRes("Прервано пользователем")));
                    break;
                }
                const TRegisterLine line = ReadOne(d, int(n));
                if (line.Kind == TRegisterLine::End)
                    break;
                FMemo->appendPlainText(line.Text);
                // A failure line is shown before the loop stops; an End line adds nothing.
                if (line.Kind == TRegisterLine::Failed)
                    break;
                // Pending events are handled between reads, and this is where a Stop click can set
                // FStopped during the run.
                Loop.ProcessEvents();
            }
        },
        [this] {
            HoldDisabled(FStopButton, true);
            FMemo->moveCursor(QTextCursor::Start);
        });
}
