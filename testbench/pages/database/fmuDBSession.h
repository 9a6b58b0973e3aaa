#pragma once
// Page "Контрольная лента" of the group "БД чеков": the documents of one shift from the driver's
// receipt database, printed again as a control tape or listed as receipts with their totals.

#include "testbench/shell/untPages.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfmDBSession : public TPage {
    Q_OBJECT
public:
    explicit TfmDBSession(QWidget *Parent = nullptr);

    void btnPrintTapeClick();
    void btnReceiptTotalsClick();
    void btnStopClick();

    QLineEdit *edtSerialNumber = nullptr;
    QLineEdit *edtDBFilePath = nullptr;
    QLineEdit *edtSessionNumber = nullptr;
    QPlainTextEdit *memOut = nullptr;
    QPushButton *btnStop = nullptr;

private:
    // Starts the walk through the shift; false when the database said no.
    bool QueryDocuments();

    bool FStop = false;
};

// The name of a receipt kind (DBDocType 1..4); empty for other values.
QString DBDocTypeToStr(int DocType);
