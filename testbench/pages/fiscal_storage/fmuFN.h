#pragma once
// Page "Состояние ФН" of the group "ФН сервис": queries of the fiscal storage, its service
// commands and the look-up of single documents in its archive, each written as report lines
// into the output area.

#include "testbench/shell/untPages.h"

class QLineEdit;
class QPlainTextEdit;
class TReportLines;
class TDriver;

class TfmFN : public TPage {
    Q_OBJECT
public:
    explicit TfmFN(QWidget *Parent = nullptr);

    QLineEdit *edtRequestType = nullptr;
    QLineEdit *edtDocumentNumber = nullptr;
    QPlainTextEdit *Memo = nullptr;

    // The four parameter bytes of the key-update sub-command.
    static const QByteArray &UpdateKeysCommand();

    // What the buttons show.
    void ShowStatus(TReportLines &Report, TDriver &Driver);
    void ShowSerial(TReportLines &Report, TDriver &Driver);
    void ShowExpirationTime(TReportLines &Report, TDriver &Driver);
    void ShowVersion(TReportLines &Report, TDriver &Driver);
    void ShowBarCode(TReportLines &Report, TDriver &Driver);
    void ShowDocument(TReportLines &Report, TDriver &Driver);
    void ShowKeysAfterOpening(TReportLines &Report, TDriver &Driver);
    void ShowSessionParams(TReportLines &Report, TDriver &Driver);
    void ShowDocumentSize(TReportLines &Report, TDriver &Driver);
    void ShowDocumentAndSign(TReportLines &Report, TDriver &Driver);
    void ShowCalculationReport(TReportLines &Report, TDriver &Driver);
    void ShowFreeMemory(TReportLines &Report, TDriver &Driver);
    void ShowImplementation(TReportLines &Report, TDriver &Driver);
    void ShowOSUSupportStatus(TReportLines &Report, TDriver &Driver);
    void ShowKeysUpdate(TReportLines &Report, TDriver &Driver);
};
