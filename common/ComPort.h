#pragma once
// Serial-line helpers of the bench.

// The driver's baud-rate index (BaudRate property) in bits per second. Unknown indexes,
// and 1 itself, give 4800.
int IntToBaudRate(int Index);
