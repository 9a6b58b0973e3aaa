#pragma once
// Page "Отчеты", alone in its group: opening and closing the register's shift and its reports.
// Every button empties the output area first; opening a shift also tells how the update of
// the marking-code keys went, and the report on the state of settlements lists what the fiscal
// storage returned.

#include "testbench/shell/untPages.h"

class QPlainTextEdit;
class TDriver;
class TReportLines;

class TfmReports : public TPage {
    Q_OBJECT
public:
    explicit TfmReports(QWidget *Parent = nullptr);

    QPlainTextEdit *Memo = nullptr;

    void ShowKeysUpdate(TReportLines &Report, TDriver &Driver);
    void ShowCalculationReport(TReportLines &Report, TDriver &Driver);
};
