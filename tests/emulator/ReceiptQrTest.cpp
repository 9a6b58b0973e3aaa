// Every fiscal receipt and correction receipt ends on the paper with its QR code, the text the
// storage gives for the document (FNReadFiscalBarcode), under the fiscal data and above the cut,
// centred as registers print it; a standard reader finds it on the drawn tape.
#include "emulator/engine/PaperTape.h"
#include "emulator/tape/TapeRenderer.h"
#include "tests/emulator/FNReceiptOnRegister.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <functional>
#include <string>
#include <vector>

namespace {

struct FoundCode {
    std::string text;
    QRect where;
};

// The QR codes a reader finds in a picture of the paper.
std::vector<FoundCode> ReadQrCodes(const QImage &paper)
{
    const QImage grey = paper.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    std::vector<FoundCode> found;
    for (const ZXing::Result &r :
         ZXing::ReadBarcodes({grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine())}, hints)) {
        if (!r.isValid())
            continue;
        const auto &p = r.position();
        const int left = std::min({p.topLeft().x, p.bottomLeft().x}), right = std::max({p.topRight().x, p.bottomRight().x});
        const int top = std::min({p.topLeft().y, p.topRight().y}), bottom = std::max({p.bottomLeft().y, p.bottomRight().y});
        found.push_back({r.text(), QRect(QPoint(left, top), QPoint(right, bottom))});
    }
    return found;
}

class ReceiptQr : public FNReceipts {
public:
    emu::tape::RenderedTape Paper(const QList<emu::TapeItem> &items)
    {
        emu::tape::RenderedTape paper;
        engine->transact([&](emu::Store &s) { paper = emu::tape::render(s, engine->profile(), items); });
        return paper;
    }

    QList<emu::TapeItem> Items(qint64 since)
    {
        QList<emu::TapeItem> items;
        engine->transact([&](emu::Store &s) { items = emu::tapeItems(s, since); });
        return items;
    }
};

} // namespace

TEST_F(ReceiptQr, EveryReceiptAndCorrectionReceiptCarriesItsQrCodeUnderItsFiscalData)
{
    const struct {
        const char *what;
        std::function<void()> make;
    } documents[] = {
        {"a sale",
         [&] {
             ASSERT_EQ(Open(1), 0);
             ASSERT_EQ(Add({.price = 246.90, .vat = 1}), 0);
             ASSERT_EQ(Close({250}), 0);
         }},
        {"a return of a purchase paid electronically",
         [&] {
             ASSERT_EQ(Open(4), 0);
             ASSERT_EQ(Add({.sign = 4, .price = 19.99, .quantity = 3, .vat = 7}), 0);
             ASSERT_EQ(Close({0, 59.97}), 0);
         }},
        {"a correction receipt with positions",
         [&] {
             ASSERT_EQ(Open(1, &TZelmar::FNOpenCheckCorrection), 0);
             ASSERT_EQ(Add({.price = 50, .vat = 2}), 0);
             ASSERT_EQ(SendByte(false, 1173, 0), 0);
             ASSERT_EQ(Close({50}), 0);
         }},
        {"a correction receipt in one call",
         [&] {
             Pay({});
             driver->SetSumm1(rub(100));
             driver->SetSumm2(rub(100));
             driver->SetAddTaxesEnabled(false);
             driver->SetCorrectionType(0);
             driver->SetCalculationSign(1);
             driver->SetTaxType(1);
             ASSERT_EQ(driver->FNBuildCorrectionReceipt2(), 0);
         }},
    };
    for (const auto &d : documents) {
        const qint64 since = TapeEnd();
        d.make();
        const int number = driver->DocumentNumber();
        driver->SetDocumentNumber(number);
        ASSERT_EQ(driver->FNReadFiscalBarcode(), 0) << d.what;
        const std::string expected = driver->BarCode().toStdString();

        const QList<emu::TapeItem> items = Items(since);
        const emu::tape::RenderedTape paper = Paper(items);
        const std::vector<FoundCode> codes = ReadQrCodes(paper.image);
        ASSERT_EQ(codes.size(), 1u) << d.what << ": one QR code on the receipt's paper";
        EXPECT_EQ(codes[0].text, expected) << d.what;

        // Under the receipt's fiscal sign (the last one on the paper: a shift opened for the
        // receipt printed its own before), above the cut that follows it, centred on the paper.
        qsizetype signLine = -1, cut = -1;
        for (qsizetype i = 0; i < items.size(); ++i)
            if (items[i].kind == emu::TapeKind::Text && items[i].text.startsWith(QStringLiteral("ФП ")))
                signLine = i;
        for (qsizetype i = signLine + 1; i < items.size() && cut < 0; ++i)
            if (items[i].kind == emu::TapeKind::Cut)
                cut = i;
        ASSERT_GE(signLine, 0) << d.what;
        ASSERT_GT(cut, signLine) << d.what;
        EXPECT_GE(codes[0].where.top(), paper.itemRects[signLine].bottom()) << d.what;
        EXPECT_LE(codes[0].where.bottom(), paper.itemRects[cut].top()) << d.what;
        const int centre = codes[0].where.center().x();
        EXPECT_NEAR(centre, paper.image.width() / 2, 8) << d.what;
        // Big enough for a phone to read off the tape: some 20 mm at 8 dots a millimetre.
        EXPECT_GT(codes[0].where.width(), 150) << d.what;
    }
}
