#pragma once
// Page "Принтер IBM" of the group "Прочее": the short and the long status of the register's
// IBM-compatible printer interface, its eight status bytes decoded bit by bit.

#include "testbench/shell/untPages.h"

#include <QStringList>

class QPlainTextEdit;
class TDriver;
class TReportLines;

// The lines of the status bytes block: a separator, the eight byte lines, a separator.
QStringList IBMStatusBytesLines(const int (&Bytes)[8]);
// The lines of the status bits block: each byte's line and its bits, between separators.
QStringList IBMStatusBitsLines(const int (&Bytes)[8]);

class TfmIBMPrinter : public TPage {
    Q_OBJECT
public:
    explicit TfmIBMPrinter(QWidget *Parent = nullptr);

    void ShowShortStatus(TReportLines &Report, TDriver &Driver);
    void ShowLongStatus(TReportLines &Report, TDriver &Driver);

    QPlainTextEdit *Memo = nullptr;
};
