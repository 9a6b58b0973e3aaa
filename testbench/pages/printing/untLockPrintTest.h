#pragma once
// Printing under the port lock, pass after pass, as several bench instances may do against one
// register at once: each pass takes the lock, prints a rule and ten numbered lines that carry
// the process's identifier, waiting for each to be printed, feeds and cuts, and lets the lock
// go. A lock that is refused, or whose call raises, counts a repeat but no error, and the pass
// waits before the next try: without the lock nothing is printed and nothing is released.

#include <QtGlobal>
#include <functional>

class TDriver;

struct TLockTestStats {
    int Repeats = 0;
    int Errors = 0;
    qint64 ElapsedMs = 0;
};

struct TLockTestHooks {
    std::function<int()> Lock;           // LockPort; may raise
    std::function<void()> Unlock;        // UnlockPort
    std::function<void(int Ms)> Wait;    // keeps the interface alive meanwhile
    std::function<qint64()> ElapsedMs;   // since the start
    std::function<void(const TLockTestStats &)> Show; // after every measurable pass
    std::function<bool()> Stopped;
};

// Runs passes until Stopped, or until a pass fails while StopOnError.
void RunLockPrintTest(TDriver &Driver, const TLockTestHooks &Hooks, bool StopOnError, qint64 ProcessId);

// The width of the font sample's digit line: PrintWidth / CharWidth, 40 when CharWidth is 0,
// within 0..110 (the pattern's length).
int FontSampleWidth(int PrintWidth, int CharWidth);
