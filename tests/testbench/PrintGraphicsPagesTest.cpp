// The pages of the group "Печать графики" on the virtual register, checked on the paper: every
// barcode and two-dimensional code printed through the pages is read back from the drawn tape
// with the barcode reader and gives the data sent; a bitmap loaded by the driver prints dot for
// dot; the loads, their refusals and the follow-up steps of the barcode pages.
#include "common/BinUtils.h"
#include "emulator/engine/BarcodeRaster.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/tape/TapeRenderer.h"
#include "testbench/pages/printing/fmu2DBarcode.h"
#include "testbench/pages/printing/fmuPDF417.h"
#include "testbench/pages/printing/fmuPrintBarcode.h"
#include "testbench/pages/printing/fmuPrintBarcodePrinter.h"
#include "testbench/pages/printing/fmuPrintImage.h"
#include "testbench/pages/printing/fmuPrintImage2.h"
#include "testbench/pages/printing/fmuPrintLine.h"
#include "testbench/pages/printing/untImageLines.h"
#include "tests/testbench/PageOnRegister.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#define ZX_USE_UTF8 1 // the reader's text as UTF-8; only its bytes are read here
#include <ZXing/ReadBarcode.h>
#include <memory>

namespace {

// The code the reader finds in a piece of paper, as bytes; empty when none.
QByteArray Decode(const QImage &paper)
{
    // Converts to 8-bit grey so the bytes can be handed to the reader as a luminance view; the row
    // stride is passed as bytesPerLine because QImage pads each row to 4 bytes, so width alone
    // would misalign the rows.
    const QImage grey = paper.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    // The slower, more thorough search, so that small or thin codes cut from the tape are still
    // found.
    hints.setTryHarder(true);
    // A Codabar read then keeps its start and stop characters, so SameCode can compare it byte for
    // byte with the data sent.
    hints.setReturnCodabarStartEnd(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    // Nothing found gives an empty array, which never equals the non-empty data the tests send.
    if (!result.isValid())
        return {};
    // Raw bytes rather than the decoded text, so binary payloads and code-page bytes compare
    // exactly.
    return QByteArray(reinterpret_cast<const char *>(result.bytes().data()), qsizetype(result.bytes().size()));
}

class PrintGraphicsPages : public PageOnRegister {
protected:
    // Finds the button by object name; `template` is needed because page has a dependent type. A
    // missing button fails the test, but since the assertion sits in a helper only the helper
    // returns.
    template <class P> static void Click(P &page, const char *name)
    {
        auto *b = page.template findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }

    // Tests take this id before an action so that Render and ReadBack see only the items printed
    // after it; the id stays 0 if the transaction fails.
    qint64 LastTapeId()
    {
        qint64 id = 0;
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { id = emu::lastTapeId(s); }));
        return id;
    }

    // The tape since an item id, drawn; and its items.
    emu::tape::RenderedTape Render(qint64 since, QList<emu::TapeItem> *items)
    {
        emu::tape::RenderedTape out;
        // Items and drawing come from one transaction, so itemRects[i] is the rectangle of
        // items[i].
        EXPECT_TRUE(engine->transact([&](emu::Store &s) {
            *items = emu::tapeItems(s, since);
            out = emu::tape::render(s, engine->profile(), *items);
        }));
        return out;
    }

    // Every barcode printed since `since`, read back from the drawn tape: {data sent, data read}.
    QList<std::pair<QByteArray, QByteArray>> ReadBack(qint64 since)
    {
        QList<emu::TapeItem> items;
        const emu::tape::RenderedTape tape = Render(since, &items);
        QList<std::pair<QByteArray, QByteArray>> codes;
        // The index i is shared by items and tape.itemRects, which holds only while render gives
        // one rectangle per item in the same order.
        for (qsizetype i = 0; i < items.size(); ++i)
            if (items[i].kind == emu::TapeKind::Barcode) {
                // The item's rectangle is widened by kMargin above and below so the reader gets
                // blank paper around the code, then clipped to the image; an item at the top, for
                // example, gets its top of -kMargin clipped back to 0.
                const QRect r = tape.itemRects[i].adjusted(0, -emu::tape::kMargin, 0, emu::tape::kMargin).intersected(tape.image.rect());
                codes.append({items[i].data, Decode(tape.image.copy(r))});
            }
        return codes;
    }

    // The data a reader gives for what was sent: an EAN or UPC code is its leading digits and
    // the check digit the register computed.
    static bool SameCode(const QByteArray &sent, const QByteArray &read, emu::barcode::Symbology s)
    {
        using S = emu::barcode::Symbology;
        // For these kinds the reader returns the whole number with its check digit. UPC-A sent as
        // "12345678901" must read back as 12 characters starting with those 11, provided
        // normalised gives those digits; a failed normalisation gives empty digits and so false.
        if (s == S::EAN8 || s == S::EAN13 || s == S::UPCA || s == S::UPCE) {
            const QByteArray digits = emu::barcode::normalised(s, sent).value_or(QByteArray());
            return !digits.isEmpty() && read.startsWith(digits) && read.size() == digits.size() + 1;
        }
        // Every other kind must read back exactly as sent.
        return read == sent;
    }
};

TEST_F(PrintGraphicsPages, EveryCodeOfTheBarcodePageReadsBack)
{
    TfmPrintBarcode page;
    page.chkCutPaper->setChecked(false);
    // The field type is the index in the page's type list; graphics chooses between the graphics
    // button and the dot-line button.
    struct Case {
        int type;
        const char *data;
        bool graphics;
        emu::barcode::Symbology symbology;
    } const cases[] = {
        {0, "CODE128A-1", false, emu::barcode::Symbology::Code128},
        {1, "Code128b text", false, emu::barcode::Symbology::Code128},
        {2, "1234567890", false, emu::barcode::Symbology::Code128},
        {3, "https://example.ru/?q=1", true, emu::barcode::Symbology::QRCode},
        {4, "12345678901234567890", false, emu::barcode::Symbology::Code128},
        {5, "CODE39 TEST", false, emu::barcode::Symbology::Code39},
        {6, "CODE93", false, emu::barcode::Symbology::Code93},
        {7, "12345678901231", false, emu::barcode::Symbology::ITF},
        {8, "12345678901", false, emu::barcode::Symbology::UPCA},
        {9, "0123456", false, emu::barcode::Symbology::UPCE},
        {10, "PDF417 from the graphics", true, emu::barcode::Symbology::PDF417},
        {11, "AZTEC 12345", true, emu::barcode::Symbology::Aztec},
        {12, "123456", false, emu::barcode::Symbology::ITF},
    };
    for (const Case &c : cases) {
        // Taken for each case, so ReadBack sees only that case's code.
        const qint64 since = LastTapeId();
        page.edtBarCode->setText(QString::fromLatin1(c.data));
        page.cbBarcodeType->setCurrentIndex(c.type);
        Click(page, c.graphics ? "btnPrintBarcodeGraph" : "btnPrintBarcodeLine");
        ASSERT_EQ(Driver()->ResultCode(), 0) << c.type;
        const auto codes = ReadBack(since);
        // Each print must leave exactly one barcode item on the tape.
        ASSERT_EQ(codes.size(), 1) << c.type;
        EXPECT_TRUE(SameCode(codes[0].first, codes[0].second, c.symbology))
            << c.type << ": sent " << codes[0].first.toStdString() << ", read " << codes[0].second.toStdString();
        EXPECT_EQ(codes[0].first, QByteArray(c.data)) << "the tape keeps the data sent";
    }
    // A type drawn only as graphics is refused as dot lines, and the other way round.
    page.cbBarcodeType->setCurrentIndex(3);
    Click(page, "btnPrintBarcodeLine");
    // The refusal comes back as result code 0x33.
    EXPECT_EQ(Driver()->ResultCode(), 0x33);
    page.cbBarcodeType->setCurrentIndex(0);
    Click(page, "btnPrintBarcodeGraph");
    EXPECT_EQ(Driver()->ResultCode(), 0x33);
}

TEST_F(PrintGraphicsPages, EveryPrinterSampleIsPrintedAndReadsBack)
{
    TfmPrintBarcodePrinter page;
    const qint64 since = LastTapeId();
    // The log is cleared so only the calls made by Print All are counted below.
    engine->clearCallLog();
    Click(page, "btnPrintAll");
    EXPECT_EQ(Driver()->ResultCode(), 0);
    const auto calls = engine->callLog();
    QList<int> types;
    for (const emu::CallRecord &r : calls)
        if (r.method == QLatin1String("PrintBarcodeUsingPrinter"))
            types << r.inputs.value(QStringLiteral("BarcodeType")).toInt();
    // Seventeen calls in this order, one per sample; type 9 is not among them.
    EXPECT_EQ(types, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17}));
    // One cut after all the samples, not one per sample.
    EXPECT_EQ(CallCount(QStringLiteral("CutCheck")), 1);

    // What the reader reads: the GS1 DataBar item number with its check digit, an expanded
    // code's fields; the limited kind it cannot read.
    using S = emu::barcode::Symbology;
    // The rows are matched by position with the seventeen barcode items on the tape, in the order
    // the types above were printed.
    const struct {
        S symbology;
        const char *read; // nullptr: as sent (EAN and UPC with their check digit)
    } expected[] = {
        {S::UPCA, nullptr},   {S::UPCE, nullptr},    {S::EAN13, nullptr},          {S::EAN8, nullptr},
        {S::Code39, nullptr}, {S::ITF, nullptr},     {S::Codabar, nullptr},        {S::Code93, nullptr},
        {S::Code128, nullptr}, {S::PDF417, nullptr}, {S::DataBar, "12345678901231"}, {S::DataBarTruncated, "12345678901231"},
        {S::DataBarLimited, ""}, {S::DataBarExpanded, "(12)345678(90)12"}, {S::DataBarStacked, "12345678901231"},
        {S::DataBarStackedOmni, "12345678901231"}, {S::DataBarExpandedStacked, "(12)345678(90)12"},
    };
    const auto codes = ReadBack(since);
    ASSERT_EQ(codes.size(), 17);
    for (int i = 0; i < 17; ++i) {
        // A non-null read is compared literally; the empty string expects Decode to find nothing.
        if (expected[i].read)
            EXPECT_EQ(codes[i].second, QByteArray(expected[i].read)) << i;
        else
            EXPECT_TRUE(SameCode(codes[i].first, codes[i].second, expected[i].symbology))
                << i << ": sent " << codes[i].first.toStdString() << ", read " << codes[i].second.toStdString();
    }
    // Every one of them is drawn on the paper, not left as its text in brackets.
    QList<emu::TapeItem> items;
    Render(since, &items);
    int drawn = 0;
    for (const emu::TapeItem &item : items)
        if (item.kind == emu::TapeKind::Barcode) {
            // The item's text must parse into drawing parameters and the data must render with
            // them; an item failing either counts as not drawn.
            const auto drawing = emu::barcode::Drawing::fromText(item.text);
            drawn += drawing && emu::barcode::render(item.data, *drawing) ? 1 : 0;
        }
    EXPECT_EQ(drawn, 17);
}

TEST_F(PrintGraphicsPages, Code32AndDataOutsideAKindAreTheirOwnAnswers)
{
    TfmPrintBarcodePrinter page;
    page.chkCutPaper->setChecked(false);
    page.chkPrintMaxWidth->setChecked(false);
    // Twenty digits are refused with 0x33, while eight are accepted.
    page.cbBarcodeType->setCurrentIndex(page.cbBarcodeType->count() - 1); // CODE32
    page.edtBarCode->setText(QStringLiteral("12345678"));
    Click(page, "btnPrintBarcode");
    EXPECT_EQ(Driver()->ResultCode(), 0);
    page.edtBarCode->setText(QStringLiteral("12345678901234567890"));
    Click(page, "btnPrintBarcode");
    EXPECT_EQ(Driver()->ResultCode(), 0x33) << "too long for the kind";
}

TEST_F(PrintGraphicsPages, TwoDimensionalCodesFromStringsAndFilesReadBack)
{
    QTemporaryDir dir;
    QByteArray binary;
    // 130 bytes of spread values, wrapped to a char: i = 0 gives 3, i = 36 gives 255 and i = 37
    // wraps to 6.
    for (int i = 0; i < 130; ++i)
        binary += char(i * 7 + 3);
    Tfm2DBarcode page;
    page.SetData(binary);
    engine->clearCallLog();
    Click(page, "btnLoadData");
    const auto blocks = engine->callLog();
    QList<std::pair<int, int>> sent; // number, length
    for (const emu::CallRecord &r : blocks)
        if (r.method == QLatin1String("LoadBlockData"))
            sent.append({r.inputs.value(QStringLiteral("BlockNumber")).toInt(),
                         int(HexToBytes(r.inputs.value(QStringLiteral("BlockDataHex")).toString()).size())});
    // The 130 bytes go out in blocks of at most 64 bytes: 64 + 64 + 2, numbered from 0.
    EXPECT_EQ(sent, (QList<std::pair<int, int>>{{0, 64}, {1, 64}, {2, 2}}));
    // The page's length field then holds the total of the loaded blocks.
    EXPECT_EQ(page.seBarcodeDataLength->value(), 130);

    // At the page's dot size of 6 the PDF417 code is wider than the paper: refused.
    page.cbBarcodeType->setCurrentIndex(0);
    Click(page, "btnPrintData");
    EXPECT_EQ(Driver()->ResultCode(), 0x33);

    // With the third parameter at 2, each of the four types fits and prints.
    page.seParameter3->setValue(2);
    for (int type : {0, 1, 2, 3}) {
        const qint64 since = LastTapeId();
        page.cbBarcodeType->setCurrentIndex(type);
        Click(page, "btnPrintData");
        ASSERT_EQ(Driver()->ResultCode(), 0) << type;
        const auto codes = ReadBack(since);
        ASSERT_EQ(codes.size(), 1) << type;
        // The tape item keeps the loaded block data, and the reader returns the same bytes.
        EXPECT_EQ(codes[0].first, binary) << type;
        EXPECT_EQ(codes[0].second, binary) << type;
    }

    // From the string: its bytes in the register's code page; BlockDataHex left from the blocks
    // does not stand in for it.
    const qint64 since = LastTapeId();
    page.cbBarcodeType->setCurrentIndex(3);
    page.edtBarCode->setText(QStringLiteral("Привет, ККТ"));
    Click(page, "btnPrintString");
    ASSERT_EQ(Driver()->ResultCode(), 0);
    const auto codes = ReadBack(since);
    ASSERT_EQ(codes.size(), 1);
    // One byte per character: the six letters, the comma and space unchanged, then three more
    // letters.
    EXPECT_EQ(codes[0].second, QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, \xCA\xCA\xD2"));

    // A failed print from the string still cuts when asked to.
    page.chkCutPaper->setChecked(true);
    // An empty string makes the load-and-print call fail.
    page.edtBarCode->clear();
    engine->clearCallLog();
    Click(page, "btnPrintString");
    const auto log = engine->callLog();
    ASSERT_FALSE(log.isEmpty());
    // The failing call is the first in the log, and the cut still follows it.
    EXPECT_EQ(log.first().method, QStringLiteral("LoadAndPrint2DBarcode"));
    EXPECT_NE(log.first().result, 0) << "no data";
    EXPECT_EQ(CallCount(QStringLiteral("CutCheck")), 1);
}

TEST_F(PrintGraphicsPages, Pdf417PageReadsBack)
{
    TfmPDF417 page;
    // The explicit length of 26 keeps the three trailing bytes after the 23 characters of text.
    const QByteArray data("PDF417 data from a file\x01\x02\xFF", 26);
    page.SetData(data);
    const qint64 since = LastTapeId();
    Click(page, "btnPrint");
    ASSERT_EQ(Driver()->ResultCode(), 0);
    const auto codes = ReadBack(since);
    ASSERT_EQ(codes.size(), 1);
    EXPECT_EQ(codes[0].second, data);
    // The page cuts once after printing.
    EXPECT_EQ(CallCount(QStringLiteral("CutCheck")), 1);
}

// A bitmap read by the driver and drawn prints dot for dot where the driver placed it.
TEST_F(PrintGraphicsPages, BitmapLoadedByTheDriverPrintsDotForDot)
{
    QTemporaryDir dir;
    QImage source(100, 40, QImage::Format_RGB32);
    source.fill(Qt::white);
    // Black where (x*7 + y*3) % 11 < 4 or on the diagonal: at y = 0, x = 0 and x = 2 are black and
    // x = 1 is white. The irregular pattern makes any shift or lost dot show up.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            if ((x * 7 + y * 3) % 11 < 4 || x == y)
                source.setPixel(x, y, qRgb(0, 0, 0));
    const QString file = dir.filePath(QStringLiteral("picture.bmp"));
    ASSERT_TRUE(source.save(file, "BMP"));

    TfmPrintImage2 page;
    page.edtFileName->setText(file);
    // With centring off the picture starts at the left edge, just after kMargin on the tape.
    page.chkCenterImage->setChecked(false);
    Click(page, "btnLoadImage");
    ASSERT_EQ(Driver()->ResultCode(), 0);
    // After the load the page fills in the drawn range as rows 1 to 40, counted from 1.
    EXPECT_EQ(page.edtFirstLineNumber->text(), QStringLiteral("1"));
    EXPECT_EQ(page.edtLastLineNumber->text(), QStringLiteral("40"));
    const qint64 since = LastTapeId();
    Click(page, "btnDraw");
    ASSERT_EQ(Driver()->ResultCode(), 0);

    QList<emu::TapeItem> items;
    const emu::tape::RenderedTape tape = Render(since, &items);
    ASSERT_EQ(items.size(), 1);
    ASSERT_EQ(items[0].kind, emu::TapeKind::Image);
    const QRect r = tape.itemRects[0];
    ASSERT_EQ(r.height(), 40);
    int differences = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool printed = qGray(tape.image.pixel(emu::tape::kMargin + x, r.top() + y)) < 128;
            const bool wanted = x < 100 && qGray(source.pixel(x, y)) < 128;
            differences += printed != wanted ? 1 : 0;
        }
    EXPECT_EQ(differences, 0);

    page.edtFileName->setText(dir.filePath(QStringLiteral("missing.bmp")));
    Click(page, "btnLoadImage");
    // A missing file is reported as result code -19.
    EXPECT_EQ(Driver()->ResultCode(), -19);
}

TEST(ImageLines, OnlyPureBlackSetsADotAndRowsStopAtThePicture)
{
    QImage image(10, 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(128, 128, 128));
    image.setPixel(2, 0, qRgb(1, 0, 0));
    image.setPixel(9, 0, qRgb(0, 0, 0));
    // With trimming, bytes end at the last black dot. Dot 0 gives bit 0 of the first byte (0x01)
    // and dot 9 bit 1 of the second (0x02). The grey and the almost-black pixel set no dot.
    EXPECT_EQ(GetLineData(image, 0, TGraphBuffer::Extended, true), QByteArray("\x01\x02", 2));
    // Without trimming a line is padded to 40 bytes in the Extended buffer and to 64 in Wide512.
    EXPECT_EQ(GetLineData(image, 0, TGraphBuffer::Extended, false).size(), 40);
    EXPECT_EQ(GetLineData(image, 0, TGraphBuffer::Wide512, false).size(), 64);

    QImage flat(4, 4, QImage::Format_RGB32);
    flat.fill(qRgb(90, 90, 90));
    MonochromeImage(flat);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(flat.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << "a picture of one colour becomes white";

    QImage dot(5, 5, QImage::Format_RGB32);
    dot.fill(Qt::white);
    dot.setPixel(2, 2, qRgb(0, 0, 0));
    // The second conversion keeps the lone black dot and leaves its surroundings white.
    MonochromeImage2(dot);
    EXPECT_EQ(dot.pixel(2, 2) & 0xFFFFFF, 0u) << "darker than its neighbours";
    EXPECT_EQ(dot.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(PrintGraphicsPages, ImagePageLoadsAndItsLimits)
{
    TfmPrintImage page;
    // One black dot per row, stepping across the 16 columns and starting again every 16 rows.
    QImage picture(16, 250, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < 250; ++y)
        picture.setPixel(y % 16, y, qRgb(0, 0, 0));
    page.SetPicture(picture);
    EXPECT_EQ(page.edtImageSize->text(), QStringLiteral("16x250"));

    engine->clearCallLog();
    Click(page, "btnLoad");
    // The 250 rows are cut to 200 calls.
    EXPECT_EQ(CallCount(QStringLiteral("LoadLineData")), 200) << "at most 200 rows";
    page.edtFirstLineNumber->setText(QStringLiteral("1"));
    page.edtLastLineNumber->setText(QStringLiteral("3"));
    const qint64 since = LastTapeId();
    Click(page, "btnDraw");
    QList<emu::TapeItem> items;
    Render(since, &items);
    ASSERT_EQ(items.size(), 1);
    // Rows 1 to 3 on the page, counted from 1, are picture rows 0 to 2; the item starts with their
    // three 40-byte lines in order.
    EXPECT_EQ(items[0].data.left(3 * 40),
              GetLineData(picture, 0, TGraphBuffer::Extended, false) + GetLineData(picture, 1, TGraphBuffer::Extended, false)
                  + GetLineData(picture, 2, TGraphBuffer::Extended, false));

    // In blocks as long as a command takes; a command too short for one row sends nothing.
    engine->clearCallLog();
    Click(page, "btnLoadEx");
    // 250 rows at 6 a block: 41 full blocks of 246 rows plus one of 4, so 42 calls.
    EXPECT_EQ(CallCount(QStringLiteral("LoadLineDataEx")), 42) << "(250 - 10) / 40 = 6 rows a block";
    // A maximum command length of 40 leaves (40 - 10) / 40 = 0 rows a block, so nothing is sent; a
    // message box is shown and the button is enabled again.
    SetState(QStringLiteral("param.53"), 40);
    engine->clearCallLog();
    Click(page, "btnLoadEx");
    EXPECT_EQ(CallCount(QStringLiteral("LoadLineDataEx")), 0);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_TRUE(page.findChild<QPushButton *>(QStringLiteral("btnLoadEx"))->isEnabled());

    // The 512 load: blocks of (MaxCmdLength - 12) / 2 rows; with no room for a row it ends at once.
    Click(page, "btnLoad512");
    // The length is still 40 here: (40 - 12) / 2 = 14 rows, and 250 rows make 17 blocks of 14 plus
    // one of 12, so 18 calls.
    EXPECT_EQ(CallCount(QStringLiteral("LoadGraphics512")), 18) << "14 rows a block";
    // (13 - 12) / 2 = 0 rows, so the load ends without a call.
    SetState(QStringLiteral("param.53"), 13);
    engine->clearCallLog();
    Click(page, "btnLoad512");
    EXPECT_EQ(CallCount(QStringLiteral("LoadGraphics512")), 0);
}

TEST_F(PrintGraphicsPages, ImagePageAsksWhetherToGoOnAfterAFailure)
{
    TfmPrintImage page;
    QImage picture(8, 3, QImage::Format_RGB32);
    picture.fill(Qt::black);
    page.SetPicture(picture);
    SetState(QStringLiteral("printer.graphicsLines"), 3); // lines 0..2: row 3 does not fit
    int asked = 0;
    // The callback answers Yes twice (asked becomes 1, then 2) and No the third time. The previous
    // handler is put back once the load is over.
    const TOkCancelQuestion previous = SetYesNoQuestion([&](QWidget *, const QString &, const QString &text) {
        EXPECT_TRUE(text.startsWith(QStringLiteral("Error 51: "))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("\n\rContinue?"))) << text.toStdString();
        return ++asked < 3;
    });
    engine->clearCallLog();
    Click(page, "btnLoad");
    SetYesNoQuestion(previous);
    EXPECT_EQ(asked, 3);
    // Two rows load; the third is tried once, then once again after each of the two Yes answers.
    EXPECT_EQ(CallCount(QStringLiteral("LoadLineData")), 2 + 3) << "the failed row is sent again after Yes";
}

TEST_F(PrintGraphicsPages, BarcodePageFollowUps)
{
    TfmPrintBarcode page;
    page.chkCutPaper->setChecked(false);
    page.chkPrintMaxWidth->setChecked(false);
    page.edtBarCode->setText(QStringLiteral("4600000000003"));
    engine->clearCallLog();
    // With cut and full width both off, the single PrintBarCode is the only call.
    Click(page, "btnPrintBarCode");
    ASSERT_EQ(engine->callLog().size(), 1);
    EXPECT_EQ(engine->callLog().first().method, QStringLiteral("PrintBarCode"));

    page.chkCutPaper->setChecked(true);
    page.chkPrintMaxWidth->setChecked(true);
    // With both on, one PrintLine and one CutCheck follow the code; the earlier click added
    // neither.
    Click(page, "btnPrintBarCode");
    EXPECT_EQ(CallCount(QStringLiteral("PrintLine")), 1);
    EXPECT_EQ(CallCount(QStringLiteral("CutCheck")), 1);

    // A code that fails ends the action: no test line, no cut.
    engine->clearCallLog();
    page.cbBarcodeType->setCurrentIndex(8); // UPC-A takes digits only
    page.edtBarCode->setText(QStringLiteral("ABC"));
    Click(page, "btnPrintBarcodeLine");
    EXPECT_EQ(Driver()->ResultCode(), 0x33);
    EXPECT_EQ(CallCount(QStringLiteral("PrintLine")), 0);
    EXPECT_EQ(CallCount(QStringLiteral("CutCheck")), 0);

    page.cbBarcodeType->setCurrentIndex(3);
    page.edtBarCode->setText(QStringLiteral("QR"));
    engine->clearCallLog();
    Click(page, "btnPrintBarcodeGraph");
    ASSERT_EQ(Driver()->ResultCode(), 0);
    // The QR code goes out as line loads followed by a single Draw.
    EXPECT_EQ(CallCount(QStringLiteral("LoadLineData")), 10);
    EXPECT_EQ(CallCount(QStringLiteral("Draw")), 1);
}

TEST_F(PrintGraphicsPages, LinePage)
{
    TfmPrintLine page;
    engine->clearCallLog();
    Click(page, "btnPrintLine");
    ASSERT_EQ(Driver()->ResultCode(), 0);
    EXPECT_EQ(CallCount(QStringLiteral("PrintLine")), 1);

    const struct {
        const char *bytes;
        bool prints;
    } cases[] = {{"72", true}, {"0", true}, {"73", false}};
    for (const auto &c : cases) {
        // The boxes are cleared for each case, so the count belongs to that case alone.
        boxes.Boxes.clear();
        engine->clearCallLog();
        page.edtBlackLineBytes->setText(QString::fromLatin1(c.bytes));
        Click(page, "btnPrintBlackLine");
        EXPECT_EQ(CallCount(QStringLiteral("PrintLine")), c.prints ? 1 : 0) << c.bytes;
        EXPECT_EQ(boxes.Boxes.size(), c.prints ? 0u : 1u) << c.bytes;
        if (c.prints) {
            EXPECT_EQ(Driver()->ResultCode(), 0) << c.bytes;
        }
    }
    // The box left over is the one from the rejected length of 73.
    EXPECT_EQ(boxes.Boxes.front().Text, QStringLiteral("Неверная длина линии"));
}

} // namespace

// The pauses of the barcode pages and of the page loops let the interface run for at least the
// time asked while the process stays idle.
#include "testbench/pages/printing/untBarcodeSteps.h"
#include "testbench/shell/untPageLoop.h"

#include <QElapsedTimer>
#include <ctime>

TEST(PageWaits, LastTheTimeAskedWithoutBusyingTheProcessor)
{
    QWidget page;
    // A page loop on a bare widget with a callback that does nothing, so only its Wait is
    // measured.
    TPageLoop loop(&page, [] {});
    const std::function<void(int)> waits[] = {[](int ms) { WaitMs(ms); }, [&](int ms) { loop.Wait(ms); }};
    for (const auto &wait : waits) {
        QElapsedTimer wall;
        const std::clock_t cpuBefore = std::clock();
        wall.start();
        wait(500);
        const qint64 elapsed = wall.elapsed();
        // std::clock counts the process's processor time; ticks become ms through CLOCKS_PER_SEC.
        const double cpuMs = double(std::clock() - cpuBefore) * 1000.0 / CLOCKS_PER_SEC;
        EXPECT_GE(elapsed, 500);
        // Less than 100 ms of processor time in a 500 ms wait means the wait sleeps rather than
        // spins.
        EXPECT_LT(cpuMs, 100.0) << "a wait of 500 ms used " << cpuMs << " ms of processor time";
    }
}
