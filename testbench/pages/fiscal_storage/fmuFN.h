#pragma once
// Page "Состояние ФН" of the group "ФН сервис": queries of the fiscal storage, its service
// commands and the look-up of single documents in its archive, each written as report lines
// into the output area.

#include "testbench/shell/untPages.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TReportLines;
class TDriver;

class TfmFN : public TPage {
    Q_OBJECT
public:
    explicit TfmFN(QWidget *Parent = nullptr);

    void btnGetStatusClick();
    void btnGetSerialClick();
    void btnGetExpirationTimeClick();
    void btnGetVersionClick();
    void btnReadFiscalBarcodeClick();
    void btnResetStateClick();
    void btnCancelDocumentClick();
    void btnFindDocumentClick();
    void btnOpenSessionClick();
    void btnBeginOpenSessionClick();
    void btnBeginCloseSessionClick();
    void btnCloseSessionClick();
    void btnSessionParamsClick();
    void btnDocumentSizeClick();
    void btnBeginCloseFiscalModeClick();
    void btnCloseFiscalModeClick();
    void btnBeginCalculationReportClick();
    void btnBuildCalculationReportClick();
    void btnCountersSyncClick();
    void btnFreeMemoryResourceClick();
    void btnImplementationClick();
    void btnOSUSupportStatusClick();
    void btnUpdateKeysClick();
    void btnSaveClick();

    QLineEdit *edtRequestType = nullptr;
    QLineEdit *edtDocumentNumber = nullptr;
    QPlainTextEdit *Memo = nullptr;
    QList<QPushButton *> Buttons;

    // The four parameter bytes of the key-update sub-command.
    static const QByteArray &UpdateKeysCommand();

private:
    // The frame of an action: buttons off, output cleared, the action, buttons back on.
    void RunAction(const std::function<void(TReportLines &Report, TDriver &Driver)> &Action, bool ClearOutput = true);
};
