#pragma once
// The steps that follow a printed barcode on the barcode pages, every driver call checked: the
// paper fed out and cut, and the full-width test line by dot line or by graphics. Waits keep the
// interface alive without loading the processor.

class TDriver;

// Lets the interface run for at least Milliseconds, idle meanwhile.
void WaitMs(int Milliseconds);

// Feeds 10 lines of the receipt tape and cuts it partly.
void CutPaper(TDriver &Driver);
// One dot line as wide as font 1 prints, repeated 10 times.
void PrintMaxWidthLine(TDriver &Driver);
// Ten lines of 80 bytes of dots loaded into graphics lines 1..10 and drawn.
void PrintMaxWidthGraph(TDriver &Driver);
