/*
 * Driver sequences that run after a barcode, each result passed to Check, plus a wait that spins a
 * local event loop until its timer fires.
 */
#include "testbench/pages/printing/untBarcodeSteps.h"

#include "common/BinUtils.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPages.h"

#include <QEventLoop>
#include <QTimer>

namespace {
constexpr int kFeedLines = 10;
constexpr int kTestLines = 10;
constexpr int kGraphLineBytes = 80;
} // namespace

void WaitMs(int Milliseconds)
{
    QEventLoop loop;
    // The single-shot timer quits the local loop, so exec returns after about Milliseconds while
    // events keep being handled.
    QTimer::singleShot(Milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void CutPaper(TDriver &d)
{
    d.SetUseJournalRibbon(false);
    d.SetUseReceiptRibbon(true);
    d.SetUseSlipDocument(false);
    d.SetStringQuantity(kFeedLines);
    Check(d.FeedDocument());
    d.SetCutType(true);
    Check(d.CutCheck());
}

void PrintMaxWidthLine(TDriver &d)
{
    d.SetFontType(1);
    Check(d.GetFontMetrics());
    d.SetLineNumber(kTestLines);
    // E.g. a print width of 576 dots gives 72 bytes with every bit set.
    d.SetLineData(BytesToString(QByteArray(d.PrintWidth() / 8, char(0xFF))));
    Check(d.PrintLine());
}

void PrintMaxWidthGraph(TDriver &d)
{
    d.SetLineData(BytesToString(QByteArray(kGraphLineBytes, char(0xFF))));
    for (int line = 1; line <= kTestLines; ++line) {
        d.SetLineNumber(line);
        Check(d.LoadLineData());
    }
    d.SetFirstLineNumber(1);
    d.SetLastLineNumber(kTestLines);
    Check(d.Draw());
}
