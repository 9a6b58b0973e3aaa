// Page "Pay Manager" against the stand-in payment server on loopback and the virtual register:
// what it logs, the QR code it draws (read back from the screen) and prints (read back from the
// drawn paper), and how it ends when the server refuses or is not there.
#include "driver/payments/PaymentCodes.h"
#include "driver/payments/PaymentSettings.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/tape/TapeRenderer.h"
#include "testbench/pages/payments/fmuPayMan.h"
#include "tests/support/PaymentServerProcess.h"
#include "tests/testbench/PageOnRegister.h"

#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
// Defined before the ZXing include so that result text comes out as a UTF-8 std::string, which
// QString::fromStdString reads as UTF-8.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace {

// The text of the code a reader finds in a picture; empty when none.
QString Decode(const QImage &picture)
{
    // A white border, so that a code drawn from the picture's corner keeps a quiet zone.
    QImage framed(picture.width() + 40, picture.height() + 40, QImage::Format_Grayscale8);
    // A fill of 255 makes the whole frame white before the picture is drawn 20 pixels in from each
    // edge.
    framed.fill(255);
    {
        // The painter lives in its own scope, so drawing is finished before the image's bits are
        // read below.
        QPainter p(&framed);
        p.drawImage(20, 20, picture.convertToFormat(QImage::Format_Grayscale8));
    }
    // Rows of a Grayscale8 image can be padded, so the stride is passed as bytesPerLine and not as
    // the width.
    const ZXing::ImageView view(framed.constBits(), framed.width(), framed.height(), ZXing::ImageFormat::Lum, int(framed.bytesPerLine()));
    ZXing::DecodeHints hints;
    // TryHarder makes the reader search the scaled screen grabs and paper crops more thoroughly;
    // only QR codes are looked for.
    hints.setTryHarder(true);
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}

class PayManPage : public PageOnRegister {
protected:
    void SetUp() override
    {
        PageOnRegister::SetUp();
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        ASSERT_TRUE(zelmar::setPaymentServerAddress(server.address()));
    }

    static void Click(TfmPayMan &page, const char *name)
    {
        auto *b = page.findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }

    // The log's lines, the processing responses cut to their caption.
    static QStringList LogShape(const TfmPayMan &page)
    {
        QStringList lines = Lines(page.memResult);
        for (QString &line : lines)
            for (const QString &caption : {QStringLiteral("Processing response: "), QStringLiteral("Processing respnose: ")})
                if (line.startsWith(caption + u'{'))
                    line = caption + QStringLiteral("{...}");
        return lines;
    }

    // What the drawing area shows, read back.
    static QString Shown(TfmPayMan &page, QSize size)
    {
        // Resizing before grab makes the drawing area lay the code out again for that size.
        page.pbQr->resize(size);
        return Decode(page.pbQr->grab().toImage());
    }

    // Gives 0 with a test failure when the transaction fails; the print test compares ids before
    // and after a click.
    qint64 LastTapeId()
    {
        qint64 id = 0;
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { id = emu::lastTapeId(s); }));
        return id;
    }

    PaymentServerProcess server;
};

TEST_F(PayManPage, APaymentIsCreatedCheckedAndRefundedWithItsQrCodeOnScreen)
{
    TfmPayMan page;
    Click(page, "btnCreatePayData");
    TDriver &d = *Driver();
    // 105000 is 10.50 at the scale the amount parser uses, 10000 per unit.
    EXPECT_EQ(d.Summ1(), 105000); // the default 10.50
    EXPECT_FALSE(page.edtServerPaymentID->text().isEmpty());
    EXPECT_EQ(page.edtServerPaymentID->text(), d.PayManServerPaymentID());
    EXPECT_EQ(page.edtClientPaymentID->text(), d.PayManClientPaymentID());
    EXPECT_EQ(page.LastQrText(), d.BarCode());
    // Scaled to the shorter side, whichever it is.
    EXPECT_EQ(Shown(page, {200, 320}), d.BarCode());
    EXPECT_EQ(Shown(page, {330, 180}), d.BarCode());

    // Three status queries move the payment from 2 through 3 to 4, which is final, as the expected
    // log shows.
    for (int i = 0; i < 3; ++i)
        Click(page, "btnGetPayStatus");
    Click(page, "btnRefund");
    Click(page, "btnGetPayStatus");
    ExpectLines(LogShape(page), {
                                    QStringLiteral("CREATE PAY DATA"),
                                    QStringLiteral("Processing response: {...}"),
                                    QStringLiteral("STATUS"),
                                    QStringLiteral("Pay status:2 [создан в процессинге]"),
                                    QStringLiteral("Is status final: False"),
                                    QStringLiteral("Processing response: {...}"),
                                    QStringLiteral("STATUS"),
                                    QStringLiteral("Pay status:3 [в процессе выполнения в процессинге]"),
                                    QStringLiteral("Is status final: False"),
                                    QStringLiteral("Processing response: {...}"),
                                    QStringLiteral("STATUS"),
                                    QStringLiteral("Pay status:4 [успешно выполнен]"),
                                    QStringLiteral("Is status final: True"),
                                    QStringLiteral("Processing response: {...}"),
                                    QStringLiteral("REFUND"),
                                    QStringLiteral("Pay status:9 [в процессе возврата]"),
                                    QStringLiteral("Processing response: {...}"),
                                    QStringLiteral("STATUS"),
                                    QStringLiteral("Pay status:8 [возвращен полностью]"),
                                    QStringLiteral("Is status final: True"),
                                    QStringLiteral("Processing response: {...}"),
                                });
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(PayManPage, ACancelledPaymentIsLoggedUnderItsOwnCaption)
{
    TfmPayMan page;
    Click(page, "btnCreatePayData");
    Click(page, "btnCancel");
    ExpectLines(LogShape(page), {QStringLiteral("CREATE PAY DATA"), QStringLiteral("Processing response: {...}"), QStringLiteral("CANCEL"),
                                 QStringLiteral("Pay status:6 [отменен]"), QStringLiteral("Processing respnose: {...}")});
}

TEST_F(PayManPage, AServerThatIsDownEndsTheActionWithItsErrorAndNothingMadeUp)
{
    TfmPayMan page;
    server.stop();
    page.edtServerPaymentID->setText(QStringLiteral("old"));
    Click(page, "btnCreatePayData");
    // With the server stopped only the action's caption is logged. The previous payment ID is
    // cleared, and no QR text or code is kept.
    ExpectLines(Lines(page.memResult), {QStringLiteral("CREATE PAY DATA")});
    EXPECT_EQ(Driver()->ResultCode(), zelmar::kPayServerUnreachable);
    EXPECT_TRUE(page.edtServerPaymentID->text().isEmpty());
    EXPECT_TRUE(page.LastQrText().isEmpty());
    EXPECT_TRUE(page.pbQr->Code().isNull());
    EXPECT_TRUE(boxes.Boxes.empty()); // the result panel tells, as for every driver result
}

TEST_F(PayManPage, AnAmountThatDoesNotParseStopsBeforeAnyRequest)
{
    TfmPayMan page;
    page.edtSum->setText(QStringLiteral("10,5x"));
    Click(page, "btnCreatePayData");
    ExpectLines(Lines(page.memResult), {QStringLiteral("CREATE PAY DATA")});
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    // The amount parser's message names the property Summ1, and the server output shows no create
    // request was sent.
    EXPECT_TRUE(boxes.Boxes[0].Text.contains(QStringLiteral("Summ1"))) << boxes.Boxes[0].Text.toStdString();
    EXPECT_FALSE(server.output().contains(QStringLiteral("payments create")));
}

TEST_F(PayManPage, ACashRegisterLinkIsCreatedKeptInTheSettingsAndTakesOnePaymentAtATime)
{
    TfmPayMan page;
    Click(page, "btnCreateCashRegisterCode");
    const QString link = page.edtCashRegisterCode->text();
    EXPECT_TRUE(link.startsWith(server.address() + QStringLiteral("/c/"))) << link.toStdString();
    EXPECT_EQ(Shown(page, {240, 240}), link);
    // A newly built driver object already has the link, which shows the link was stored in the
    // settings.
    EXPECT_EQ(TZelmar().PayManCashRegisterCode(), link); // a fresh driver object starts with it

    Click(page, "btnShowCashRegisterCode"); // draws the field's link again, no driver call
    EXPECT_EQ(page.LastQrText(), link);

    Click(page, "btnCreatePayDataByCode");
    const QString first = page.edtServerPaymentID->text();
    EXPECT_FALSE(first.isEmpty());
    // The second request fails with kPayWrongStatus and clears the payment ID instead of keeping
    // the first.
    Click(page, "btnCreatePayDataByCode"); // the link still waits for the first payment
    EXPECT_EQ(Driver()->ResultCode(), zelmar::kPayWrongStatus);
    EXPECT_TRUE(page.edtServerPaymentID->text().isEmpty());
    // The first line is the response to creating the link; the two payment requests each add their
    // caption and a response.
    ExpectLines(LogShape(page), {QStringLiteral("Processing response: {...}"), QStringLiteral("CREATE PAY DATA BY CODE"),
                                 QStringLiteral("Processing response: {...}"), QStringLiteral("CREATE PAY DATA BY CODE")});

    // Leaving the page writes the field back to the driver; showing it reads the driver.
    page.edtCashRegisterCode->setText(QStringLiteral("typed"));
    // UpdateObject writes the field to the driver and UpdatePage reads it back from it.
    page.UpdateObject();
    EXPECT_EQ(Driver()->PayManCashRegisterCode(), QStringLiteral("typed"));
    Driver()->SetPayManCashRegisterCode(link);
    page.UpdatePage();
    EXPECT_EQ(page.edtCashRegisterCode->text(), link);
}

TEST_F(PayManPage, TheQrCodeIsPrintedOnTheRegisterWithTheAmountCentred)
{
    TfmPayMan page;
    const qint64 start = LastTapeId();
    // With no QR drawn yet, the click prints nothing and makes no LoadAndPrint2DBarcode call.
    Click(page, "btnPrintQr"); // nothing drawn yet: nothing printed
    EXPECT_EQ(LastTapeId(), start);
    EXPECT_EQ(CallCount(QStringLiteral("LoadAndPrint2DBarcode")), 0);

    Click(page, "btnCreatePayData");
    TDriver &d = *Driver();
    const QString qr = page.LastQrText();
    // Setting BarCode to "kept" shows that printing does not overwrite the driver's BarCode.
    d.SetBarCode(QStringLiteral("kept"));
    Click(page, "btnPrintQr");
    EXPECT_EQ(d.ResultCode(), 0) << d.ResultCodeDescription().toStdString();
    EXPECT_EQ(d.BarCode(), QStringLiteral("kept"));
    EXPECT_TRUE(boxes.Boxes.empty());

    d.SetFontType(1);
    ASSERT_EQ(d.GetFontMetrics(), 0);
    // Width in characters for font 1 is the print width divided by the character width, which
    // GetFontMetrics fills in.
    const int width = d.PrintWidth() / d.CharWidth();
    QList<emu::TapeItem> items;
    emu::tape::RenderedTape tape;
    ASSERT_TRUE(engine->transact([&](emu::Store &s) {
        items = emu::tapeItems(s, start);
        tape = emu::tape::render(s, engine->profile(), items);
    }));
    // The tape after start holds four items: the QR code, a blank line, the amount centred to that
    // width and a feed.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].kind, emu::TapeKind::Barcode);
    EXPECT_EQ(QString::fromUtf8(items[0].data), qr);
    EXPECT_EQ(Decode(tape.image.copy(tape.itemRects[0])), qr);
    EXPECT_EQ(items[1].text, QStringLiteral(" "));
    EXPECT_EQ(items[2].text, GetCenterAlignedString(QStringLiteral("Сумма к оплате: 10.50руб."), width));
    EXPECT_EQ(items[3].kind, emu::TapeKind::Feed);
    EXPECT_EQ(items[3].font, 14);
}

TEST(PayManTexts, StatusTextsAndCentring)
{
    const struct {
        int code;
        const char *text;
    } statuses[] = {{1, "новый"}, {4, "успешно выполнен"}, {9, "в процессе возврата"}, {0, "Неизвестный"}, {12, "Неизвестный"}};
    for (const auto &s : statuses)
        EXPECT_EQ(StatusCodeToStr(s.code), QString::fromUtf8(s.text)) << s.code;

    const QString amount = QStringLiteral("Сумма к оплате: 10.50руб.");
    ASSERT_EQ(amount.size(), 25);
    // 25 characters in 32 leave 7; half, rounded down, is 3 spaces on the left and none on the
    // right. A width equal to or less than the length leaves the text unchanged.
    EXPECT_EQ(GetCenterAlignedString(amount, 32), QStringLiteral("   ") + amount);
    EXPECT_EQ(GetCenterAlignedString(amount, 25), amount);
    EXPECT_EQ(GetCenterAlignedString(amount, 20), amount);
}

} // namespace
