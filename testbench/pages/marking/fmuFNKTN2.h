#pragma once
// Page "КТ 2" of the group "ФН чеки (ФФД 1.05-1.2)": a marking code of the position being sold,
// for the fiscal data format 1.2. The register recognises the code, checks it by its storage
// and by the marking system's server, and the code is accepted or declined; the page shows the
// state of the work with marking codes and of the notifications about sold marked goods, reads
// those notifications block by block or whole with their checksum, and confirms their upload.
// The register keeps the check's state: the page only shows it.

#include "testbench/shell/untPages.h"

#include <QByteArray>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class TBarcodeMemo;
class TDriver;
class TReportLines;
struct TNotificationBlock;

class TfmFNKTN2 : public TPage {
    Q_OBJECT
public:
    explicit TfmFNKTN2(QWidget *Parent = nullptr);
    void UpdatePage() override;

    // Which quantity fields apply to the planned status; the GTIN choice only with "Признак ОСУ".
    void UpdateForm();

    // The code into BarCode (ASCII, with its separators) or BarcodeHex (HEX).
    void WriteBarcode(TDriver &Driver);
    // The quantity tags of the planned statuses 2 and 4, as hexadecimal TLV text.
    QString QuantityTLV(TDriver &Driver);
    // The check-result lines; ReasonLabel is the label of a server error's reason.
    static void ShowCheckResult(TReportLines &Report, TDriver &Driver, const QString &ReasonLabel);

    struct TNotificationText {
        int Number = 0;
        quint16 CheckSum = 0;
        QByteArray Data;
    };
    // One whole notification, block by block: the checksum only when it was read whole; a read
    // that went wrong (an empty block, more than its size) gives neither number nor checksum.
    static TNotificationText ReadNotification(const std::function<TNotificationBlock()> &Read);
    static TNotificationText ReadNotification(TDriver &Driver);

    void btnSendItemBarcodeClick();
    void btnCheckItemBarcodeClick();
    void btnReadNotificationClick();
    void ShowAcceptResult(TReportLines &Report, TDriver &Driver);
    void ShowWorkStatus(TReportLines &Report, TDriver &Driver);
    void ShowExchangeStatus(TReportLines &Report, TDriver &Driver);
    void ShowBeginRead(TReportLines &Report, TDriver &Driver);
    void ShowBlock(TReportLines &Report, TDriver &Driver);

    TBarcodeMemo *memBarcode = nullptr;
    QRadioButton *rbASCII = nullptr, *rbHEX = nullptr;
    QComboBox *cbItemStatus = nullptr, *cbMeasureUnit = nullptr;
    QLineEdit *edtQuantity = nullptr, *edtNumerator = nullptr, *edtDenominator = nullptr;
    QCheckBox *chkDivisionalQuantity = nullptr, *chkOSUSign = nullptr, *chkSeparateKT = nullptr;
    QLineEdit *edtNotificationNumber = nullptr, *edtCheckSum = nullptr;
    QPlainTextEdit *memResult = nullptr;
};
