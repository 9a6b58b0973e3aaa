#pragma once
// Page "Запросы" of the group "Состояние": one status query per button, its report in the text
// area.

#include "testbench/shell/untPages.h"

class QPlainTextEdit;
class QPushButton;
class TReportLines;

class TfmDeviceStatus : public TPage {
    Q_OBJECT
public:
    explicit TfmDeviceStatus(QWidget *Parent = nullptr);

    void btnLongRequestClick();
    void btnShortRequestClick();
    void btnDeviceMetricsClick();
    void btnModelParamsClick();
    void btnDriverVersionClick();
    void btnErrorDescriptionsClick();
    void btnSerialNumberClick();
    void btnResetECRClick();
    void btnTablesClick();

    QPlainTextEdit *Memo = nullptr;
    QPushButton *btnLongRequest = nullptr;
    QPushButton *btnShortRequest = nullptr;
    QPushButton *btnDeviceMetrics = nullptr;
    QPushButton *btnModelParams = nullptr;
    QPushButton *btnDriverVersion = nullptr;
    QPushButton *btnErrorDescriptions = nullptr;
    QPushButton *btnSerialNumber = nullptr;
    QPushButton *btnResetECR = nullptr;
    QPushButton *btnTables = nullptr;

private:
    // Clears the text, runs the report in the operation frame, then puts the caret at the start.
    void RunReport(const std::function<void(TReportLines &Report)> &Report);
};
