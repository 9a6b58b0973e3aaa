/*
 * Declares the "Запросы" page. Each report member takes the report to write into and the driver
 * whose properties the preceding query filled. The public widget pointers are set by the page's
 * report-area and button tables in its constructor.
 */
#pragma once
// Page "Запросы" of the group "Состояние": one status query per button, its report in the text
// area.

#include "testbench/shell/untPages.h"

class QPlainTextEdit;
class QPushButton;
class TDriver;
class TReportLines;

class TfmDeviceStatus : public TPage {
    Q_OBJECT
public:
    explicit TfmDeviceStatus(QWidget *Parent = nullptr);

    void btnTablesClick();

    // What the buttons show.
    void ShowLongStatus(TReportLines &Report, TDriver &Driver);
    void ShowShortStatus(TReportLines &Report, TDriver &Driver);
    void ShowDeviceMetrics(TReportLines &Report, TDriver &Driver);
    void ShowModelParams(TReportLines &Report, TDriver &Driver);
    void ShowDriverVersion(TReportLines &Report, TDriver &Driver);
    void ShowErrorDescriptions(TReportLines &Report, TDriver &Driver);
    void ShowSerialNumber(TReportLines &Report, TDriver &Driver);

    QPlainTextEdit *Memo = nullptr;
    // Each button pointer is set by the Into of its kButtons entry.
    QPushButton *btnLongRequest = nullptr;
    QPushButton *btnShortRequest = nullptr;
    QPushButton *btnDeviceMetrics = nullptr;
    QPushButton *btnModelParams = nullptr;
    QPushButton *btnDriverVersion = nullptr;
    QPushButton *btnErrorDescriptions = nullptr;
    QPushButton *btnSerialNumber = nullptr;
    QPushButton *btnResetECR = nullptr;
    QPushButton *btnTables = nullptr;
};
