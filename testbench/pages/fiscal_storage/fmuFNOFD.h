#pragma once
// Page "ОФД" of the group "ФН сервис": the fiscal storage's exchange with the OFD (its state,
// the documents not confirmed yet, the operator's ticket of a document), the exchange of the
// marking notifications, and an extended view with the register's exchange log and its network
// and OFD settings.

#include "testbench/shell/untPages.h"

class QLineEdit;
class QPlainTextEdit;
class TDriver;
class TReportLines;

class TfmFNOFD : public TPage {
    Q_OBJECT
public:
    explicit TfmFNOFD(QWidget *Parent = nullptr);

    void ShowInfoExchangeStatus(TReportLines &Report, TDriver &Driver);
    void ShowInfoExchangeStatusEx(TReportLines &Report, TDriver &Driver);
    void ShowUnconfirmedDocCount(TReportLines &Report, TDriver &Driver);
    void ShowTicket(TReportLines &Report, TDriver &Driver);
    void ShowNotificationExchange(TReportLines &Report, TDriver &Driver);
    void PrintClick();

    QLineEdit *edtDocumentNumber = nullptr;
    QPlainTextEdit *Memo = nullptr;
};

// The operator's error code with its text ("5, Неверный CRC").
QString OFDErrorToStr(int Code);
// The state of the notifications' exchange (MessageState).
QString MessageStateToStr(int State);
// What the system service's state query answers; the service is not queried yet, so it
// answers "stopped".
QString ServiceStateText();
