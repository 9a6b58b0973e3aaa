#pragma once
// Page "Pay Manager" of the group "Pay Manager": payments by QR code through the driver's
// payment processing server. It creates a payment (or one by the stored cash-register link),
// checks, cancels and refunds it, creates the link, draws the QR code on screen and prints it on
// the register.

#include "testbench/shell/untPages.h"

#include <QImage>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class TDriver;

// The drawing area of the QR code.
class TQrView : public QWidget {
    Q_OBJECT
public:
    explicit TQrView(QWidget *Parent = nullptr);
    // The code's modules, one pixel each (dark black, light white); a null image draws nothing.
    void SetCode(const QImage &Modules);
    const QImage &Code() const { return FCode; }

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QImage FCode;
};

class TfmPayMan : public TPage {
    Q_OBJECT
public:
    explicit TfmPayMan(QWidget *Parent = nullptr);

    void UpdatePage() override;
    void UpdateObject() override;

    void btnCreatePayDataClick();
    void btnCreatePayDataByCodeClick();
    void btnGetPayStatusClick();
    void btnCancelClick();
    void btnRefundClick();
    void btnCreateCashRegisterCodeClick();
    void btnShowCashRegisterCodeClick();
    void btnPrintQrClick();

    // Draws the QR code of Text and keeps Text as the last one drawn; an empty text draws
    // nothing and changes nothing.
    void DrawQr(const QString &Text);
    const QString &LastQrText() const { return FLastQrText; }

    QLineEdit *edtSum = nullptr;
    QLineEdit *edtServerPaymentID = nullptr;
    QLineEdit *edtClientPaymentID = nullptr;
    QLineEdit *edtCashRegisterCode = nullptr;
    QPlainTextEdit *memResult = nullptr;
    TQrView *pbQr = nullptr;

private:
    void Log(const QString &Line);
    void LogStatus(TDriver &Driver);
    void LogResponse(TDriver &Driver, const char *Caption = "Processing response: ");
    void ShowPaymentIDs(TDriver &Driver);
    // Characters on one printed line of font 1 (40 when the metrics are not to be had).
    int PrintWidth(TDriver &Driver);

    QString FLastQrText;
};

// The text of a payment status code ("Неизвестный" for codes it does not know).
QString StatusCodeToStr(int Code);
// Text centred for a line of Width characters (unchanged when it does not fit).
QString GetCenterAlignedString(const QString &Text, int Width);
// The QR code of Text with a quiet zone of 2 modules, one pixel per module; null for no text.
QImage EncodeQr(const QString &Text);
