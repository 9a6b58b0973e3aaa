/*
 * Runs the pass loop of the lock test, reaching the lock, the clock, the waits and the display
 * only through the caller's hooks, and gives the width of the font sample.
 */
#include "testbench/pages/printing/untLockPrintTest.h"

#include "common/LangUtils.h"
#include "common/ReportLines.h"
#include "driver/wrapper/untDriver.h"

#include <algorithm>

namespace {

constexpr int kRefusedWaitMs = 100;
constexpr int kPassWaitMs = 500;
constexpr int kNumberedLines = 10;
constexpr int kDefaultSampleWidth = 40;
constexpr int kPatternLength = 110;

// The lock's answer; a call that raises is a refusal.
bool TakeLock(const TLockTestHooks &Hooks)
{
    try {
        // Any answer other than 0 is a refusal.
        return Hooks.Lock() == 0;
    } catch (...) {
        return false;
    }
}

// The printing of one locked pass; its result is the last print's.
int PrintPass(TDriver &d, qint64 ProcessId)
{
    d.SetStringForPrinting(QString(31, QLatin1Char('-')));
    int result = d.PrintString();
    d.WaitForPrinting();
    // The numbered lines stop at the first non-zero result, which becomes the pass's result.
    for (int i = 1; i <= kNumberedLines && result == 0; ++i) {
        d.SetStringForPrinting(FormatArgs(GetRes("%d: Строка для печати(ID:%d)"), {QString::number(i), QString::number(ProcessId)}));
        result = d.PrintString();
        d.WaitForPrinting();
    }
    return result;
}

} // namespace

void RunLockPrintTest(TDriver &Driver, const TLockTestHooks &Hooks, bool StopOnError, qint64 ProcessId)
{
    TLockTestStats stats;
    int result = 0;
    while (!Hooks.Stopped()) {
        ++stats.Repeats;
        if (!TakeLock(Hooks)) {
            // Cleared so that a refusal never counts the last pass's error again.
            result = 0;
            Hooks.Wait(kRefusedWaitMs);
        } else {
            try {
                result = PrintPass(Driver, ProcessId);
            } catch (...) {
                // A print that raises still feeds, cuts and releases the lock before the error
                // leaves.
                Driver.SetCutType(true);
                Driver.FeedDocument();
                Driver.CutCheck();
                Hooks.Unlock();
                throw;
            }
            Driver.SetCutType(true);
            Driver.FeedDocument();
            Driver.CutCheck();
            Hooks.Unlock();
            Hooks.Wait(kPassWaitMs);
        }
        if (result != 0)
            ++stats.Errors;
        stats.ElapsedMs = Hooks.ElapsedMs();
        // In the first millisecond neither Show nor the stop-on-error check runs, so a failing
        // pass at that moment does not end the test.
        if (stats.ElapsedMs == 0)
            continue;
        Hooks.Show(stats);
        if (result != 0 && StopOnError)
            break;
    }
}

int FontSampleWidth(int PrintWidth, int CharWidth)
{
    // E.g. 576 / 12 gives 48; 2000 / 10 = 200 is cut to 110; a CharWidth of 0 gives 40.
    const int width = CharWidth > 0 ? PrintWidth / CharWidth : kDefaultSampleWidth;
    return std::clamp(width, 0, kPatternLength);
}
