/*
 * Builds the Pay Manager page: a field grid and result log, a QR drawing area and a button column.
 * Each payment button runs a driver call inside RunOperation. It writes the needed fields to the
 * driver, checks the result with Check, then reads IDs back and logs the status and the processing
 * response. DrawQr keeps the last text it drew, and btnPrintQrClick prints exactly that text, so a
 * code must be drawn before printing does anything. The cash-register link is left out of the
 * page's saving and is instead exchanged with the driver in UpdatePage and UpdateObject.
 */
#include "testbench/pages/payments/fmuPayMan.h"

#include "common/LangUtils.h"
#include "common/ui/untUtilControls.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <algorithm>
#include <exception>

namespace {

using T = TfmPayMan;
using F = TField<T>;
using B = TButton<T>;
using P = TProp;

// Quiet zone around the QR code, in modules.
constexpr int kQrMargin = 2;
// Characters on a line when the register does not give its font's metrics.
constexpr int kDefaultPrintWidth = 40;

const F kFields[] = {
    F::Amount(&T::edtSum, "edtSum", N_("Сумма, руб:"), "10.50").Feeds(P::Summ1),
    F::Text(&T::edtServerPaymentID, "edtServerPaymentID", N_("ID платежа на сервере:")).Feeds(P::PayManServerPaymentID),
    F::Text(&T::edtClientPaymentID, "edtClientPaymentID", N_("ID платежа Клиента:")).Feeds(P::PayManClientPaymentID),
    // The link belongs to the driver's settings: the page shows it, it does not keep it.
    F::Text(&T::edtCashRegisterCode, "edtCashRegisterCode", N_("Кассовая ссылка:")).NotSaved().Feeds(P::PayManCashRegisterCode),
};

const B kButtons[] = {
    B("btnCreatePayData", N_("Создать оплату")).Click(&T::btnCreatePayDataClick),
    B("btnCreatePayDataByCode", N_("Создать оплату по ссылке")).Click(&T::btnCreatePayDataByCodeClick),
    B("btnGetPayStatus", N_("Проверить статус")).Click(&T::btnGetPayStatusClick),
    B("btnCancel", N_("Отмена операции")).Click(&T::btnCancelClick),
    B("btnRefund", N_("Возврат")).Click(&T::btnRefundClick),
    B("btnCreateCashRegisterCode", N_("Создать кассовую ссылку")).Click(&T::btnCreateCashRegisterCodeClick),
    B("btnShowCashRegisterCode", N_("Показать кассовую ссылку")).Click(&T::btnShowCashRegisterCodeClick),
    B("btnPrintQr", N_("Распечатать QR на ККТ")).Click(&T::btnPrintQrClick),
};

struct TStatusText {
    int Code;
    const char *Text;
};
// Codes 1..9 with their texts; StatusCodeToStr searches this table in order.
const TStatusText kStatusTexts[] = {
    {1, N_("новый")},
    {2, N_("создан в процессинге")},
    {3, N_("в процессе выполнения в процессинге")},
    {4, N_("успешно выполнен")},
    {5, N_("ошибка")},
    {6, N_("отменен")},
    {7, N_("частично возвращен")},
    {8, N_("возвращен полностью")},
    {9, N_("в процессе возврата")},
};

// The payment QR code as the register prints it: QR, from block 0, automatic version and mask,
// dot size 7, error correction level 1, centred.
struct TQrPrintParam {
    // A TDriver setter, called with Value for each entry in turn before LoadAndPrint2DBarcode.
    void (TDriver::*Set)(int);
    int Value;
};
const TQrPrintParam kQrPrintParams[] = {
    {&TDriver::SetBarcodeType, 3},          {&TDriver::SetBarcodeStartBlockNumber, 0}, {&TDriver::SetBarcodeParameter1, 0},
    {&TDriver::SetBarcodeParameter2, 0},    {&TDriver::SetBarcodeParameter3, 7},       {&TDriver::SetBarcodeParameter4, 0},
    {&TDriver::SetBarcodeParameter5, 1},    {&TDriver::SetBarcodeAlignment, 0},
};
// Lines fed after the amount, so that the code can be torn off.
constexpr int kFeedAfterQr = 14;

} // namespace

// Any code not in the table, such as 0 or 10, gives "Неизвестный". Found texts pass through
// GetRes, so they follow the bench's language.
QString StatusCodeToStr(int Code)
{
    for (const TStatusText &s : kStatusTexts)
        if (s.Code == Code)
            return GetRes(s.Text);
    return GetRes("Неизвестный");
}

QString GetCenterAlignedString(const QString &Text, int Width)
{
    if (Width < Text.size())
        return Text;
    // Padding goes on the left only. A 20-character text in width 40 gets (40−20)/2 = 10 spaces;
    // an odd gap rounds down, so 21 characters get 9.
    return QString((Width - Text.size()) / 2, u' ') + Text;
}

QImage EncodeQr(const QString &Text)
{
    // An empty text yields a null image, which TQrView draws as a blank area.
    if (Text.isEmpty())
        return {};
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        writer.setMargin(kQrMargin);
        writer.setEncoding(ZXing::CharacterSet::UTF8);
        // A requested size of 1×1 is below any QR code's size, so the matrix keeps one cell per
        // module plus the margin; the text is encoded as UTF-8.
        const ZXing::BitMatrix m = writer.encode(Text.toStdWString(), 1, 1);
        QImage image(m.width(), m.height(), QImage::Format_Grayscale8);
        for (int y = 0; y < m.height(); ++y) {
            uchar *line = image.scanLine(y);
            for (int x = 0; x < m.width(); ++x)
                line[x] = m.get(x, y) ? 0 : 255;
        }
        return image;
    } catch (const std::exception &) {
        return {}; // too long for a QR code
    }
}

TQrView::TQrView(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("pbQr"));
    setMinimumSize(160, 160);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TQrView::SetCode(const QImage &Modules)
{
    FCode = Modules;
    // update schedules a repaint, so paintEvent draws the new code.
    update();
}

// The code fills the shorter side of the area, from its top-left corner, scaled by whole and
// fractional steps alike and cut to whole pixels.
void TQrView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // A null or zero-width image leaves only the white background.
    if (FCode.isNull() || FCode.width() == 0)
        return;
    // The scale comes from the shorter side. A 25-module code in a 300×200 area scales by 200/25 =
    // 8, giving a 200×200 target at the top left.
    const double scale = width() < height() ? double(width()) / FCode.width() : double(height()) / FCode.height();
    const QRect target(0, 0, int(FCode.width() * scale), int(FCode.height() * scale));
    painter.drawImage(target, FCode);
}

TfmPayMan::TfmPayMan(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(QStringLiteral("Pay Manager"));
    memResult = new QPlainTextEdit(this);
    memResult->setObjectName(QStringLiteral("memResult"));
    memResult->setReadOnly(true);
    // Tagged so that the result log is not stored with the page's settings.
    SetTag(memResult, kTagNoSave);
    pbQr = new TQrView(this);
    // The fields and log take a stretch of 2 against the QR area's 1.
    SetPageLayout(this, Row({{Column({FieldGrid(this, kFields), {memResult, 1}}), 2}, {pbQr, 1}, ButtonColumn(this, kButtons)}));
}

void TfmPayMan::UpdatePage()
{
    // Only the cash-register link is read from the driver, because it is NotSaved in the field
    // table.
    RunGuarded([this] { ReadFields(this, *Driver(), {P::PayManCashRegisterCode}); });
}

void TfmPayMan::UpdateObject()
{
    // The same link field, written back to the driver.
    RunGuarded([this] { WriteFields(this, *Driver(), {P::PayManCashRegisterCode}); });
}

void TfmPayMan::Log(const QString &Line) { memResult->appendPlainText(Line); }

void TfmPayMan::LogStatus(TDriver &d)
{
    // PayManPayStatus is read twice, once as the number and once for its text, giving for example
    // "Pay status:4 [успешно выполнен]".
    Log(QStringLiteral("Pay status:%1 [%2]").arg(d.PayManPayStatus()).arg(StatusCodeToStr(d.PayManPayStatus())));
}

void TfmPayMan::LogResponse(TDriver &d, const char *Caption) { Log(QString::fromLatin1(Caption) + d.PayManProcessingResponse()); }

void TfmPayMan::ShowPaymentIDs(TDriver &d) { ReadFields(this, d, {P::PayManServerPaymentID, P::PayManClientPaymentID}); }

void TfmPayMan::DrawQr(const QString &Text)
{
    // Returning before the assignment keeps both the previous code on screen and the text that
    // printing uses.
    if (Text.isEmpty())
        return;
    FLastQrText = Text;
    pbQr->SetCode(EncodeQr(Text));
}

void TfmPayMan::btnCreatePayDataClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        Log(QStringLiteral("CREATE PAY DATA"));
        // The IDs are cleared first; only ShowPaymentIDs, after the call, fills them again.
        edtServerPaymentID->clear();
        edtClientPaymentID->clear();
        // Only the amount is written; both payment IDs come back from the driver.
        WriteFields(this, d, {P::Summ1});
        Check(d.PayManCreatePayData());
        ShowPaymentIDs(d);
        // After the creation call, the driver's BarCode is the text drawn as the QR code.
        DrawQr(d.BarCode());
        LogResponse(d);
    });
}

void TfmPayMan::btnCreatePayDataByCodeClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        Log(QStringLiteral("CREATE PAY DATA BY CODE"));
        edtServerPaymentID->clear();
        edtClientPaymentID->clear();
        // The link is written and drawn before the payment call, so the QR code shows the link
        // whatever the call returns.
        WriteFields(this, d, {P::PayManCashRegisterCode});
        DrawQr(edtCashRegisterCode->text());
        WriteFields(this, d, {P::Summ1});
        Check(d.PayManCreatePayDataByCode());
        ShowPaymentIDs(d);
        LogResponse(d);
    });
}

void TfmPayMan::btnGetPayStatusClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        Log(QStringLiteral("STATUS"));
        Check(d.PayManGetPayStatus());
        LogStatus(d);
        Log(QStringLiteral("Is status final: ") + (d.PayManIsStatusFinal() ? QStringLiteral("True") : QStringLiteral("False")));
        LogResponse(d);
    });
}

void TfmPayMan::btnCancelClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        Log(QStringLiteral("CANCEL"));
        Check(d.PayManCancel());
        LogStatus(d);
        LogResponse(d, "Processing respnose: ");
    });
}

void TfmPayMan::btnRefundClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        Log(QStringLiteral("REFUND"));
        // A refund takes the server payment ID and the amount from the fields.
        WriteFields(this, d, {P::PayManServerPaymentID, P::Summ1});
        Check(d.PayManRefund());
        LogStatus(d);
        LogResponse(d);
    });
}

void TfmPayMan::btnCreateCashRegisterCodeClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        // The field is emptied, then refilled from the driver after the call. SaveParams stores
        // the new link in the driver's settings.
        edtCashRegisterCode->clear();
        Check(d.PayManCreateCashRegisterCode());
        DrawQr(d.PayManCashRegisterCode());
        edtCashRegisterCode->setText(d.PayManCashRegisterCode());
        Check(d.SaveParams());
        LogResponse(d);
    });
}

void TfmPayMan::btnShowCashRegisterCodeClick() { DrawQr(edtCashRegisterCode->text()); }

int TfmPayMan::PrintWidth(TDriver &d)
{
    d.SetFontType(1);
    // A nonzero GetFontMetrics result or a zero CharWidth falls back to 40, which also keeps the
    // division below from dividing by zero. For example, PrintWidth 576 and CharWidth 12 give 48
    // characters.
    if (d.GetFontMetrics() != 0 || d.CharWidth() == 0)
        return kDefaultPrintWidth;
    return std::max(0, d.PrintWidth() / d.CharWidth());
}

void TfmPayMan::btnPrintQrClick()
{
    // Nothing has been drawn yet, so there is no text to print.
    if (FLastQrText.isEmpty())
        return;
    RunOperation([this] {
        TDriver &d = *Driver();
        // The button borrows the driver's BarCode property for the QR text. TRestore's destructor
        // puts the saved value back whether the lambda ends normally or an exception from Check
        // leaves it.
        const QString savedBarCode = d.BarCode();
        struct TRestore {
            TDriver &Driver;
            QString BarCode;
            ~TRestore() { Driver.SetBarCode(BarCode); }
        } restore{d, savedBarCode};
        d.SetBarCode(FLastQrText);
        for (const TQrPrintParam &p : kQrPrintParams)
            (d.*p.Set)(p.Value);
        Check(d.LoadAndPrint2DBarcode());
        Check(d.WaitForPrinting());
        // A one-space line separates the printed code from the amount line.
        d.SetStringForPrinting(QStringLiteral(" "));
        Check(d.PrintString());
        Check(d.WaitForPrinting());
        // The register's paper speaks Russian whatever the bench's language.
        const QString amountLine = QStringLiteral(FIXED_("Сумма к оплате: ")) + edtSum->text() + QStringLiteral(FIXED_("руб."));
        // Centred on the number of characters that fit on a line in font 1.
        d.SetStringForPrinting(GetCenterAlignedString(amountLine, PrintWidth(d)));
        Check(d.PrintString());
        Check(d.WaitForPrinting());
        // The feed goes to the receipt ribbon, where the code is: a register feeds nothing unasked.
        d.SetUseReceiptRibbon(true);
        d.SetUseJournalRibbon(false);
        d.SetUseSlipDocument(false);
        d.SetStringQuantity(kFeedAfterQr);
        Check(d.FeedDocument());
    });
}
