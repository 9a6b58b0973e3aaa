// The codes the register draws itself beside the barcode writer: the GS1 DataBar family and
// CODE32. What a reader can read is read back from the picture; the limited kind, which the
// reader does not read, and the separators of the stacked kinds, which it does not check, are
// compared with reference rows worked out independently of this encoder.
#include "emulator/engine/BarcodeRaster.h"
#include "emulator/engine/DataBar.h"

#include <gtest/gtest.h>

// Defined before the include so that Result::text() gives a UTF-8 std::string, the type Read
// returns.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <string>

namespace {

using emu::barcode::Drawing;
using emu::barcode::Symbology;
namespace databar = emu::barcode::databar;

// What the reader finds in a picture framed by a quiet zone: its text, empty when nothing.
std::string Read(const QImage &code, ZXing::BarcodeFormat format)
{
    // A 20-dot white margin on every side gives the reader its quiet zone. The copy takes one byte
    // per pixel, so the drawing is read as 8-bit grey.
    QImage page(code.width() + 40, code.height() + 40, QImage::Format_Grayscale8);
    page.fill(255);
    for (int y = 0; y < code.height(); ++y)
        for (int x = 0; x < code.width(); ++x)
            page.scanLine(y + 20)[x + 20] = code.constScanLine(y)[x];
    ZXing::DecodeHints hints;
    // Only the format under test is searched for, and tryHarder makes the reader search the image
    // more thoroughly.
    hints.setFormats(format);
    hints.setTryHarder(true);
    // The row stride is passed as bytesPerLine because QImage may pad each line beyond its width.
    const ZXing::Result result = ZXing::ReadBarcode({page.constBits(), page.width(), page.height(), ZXing::ImageFormat::Lum,
                                                     int(page.bytesPerLine())},
                                                    hints);
    // No case expects an empty string, so a failed read shows up as a mismatch.
    return result.isValid() ? result.text() : std::string();
}

// module is the number of dots per module and height the bar height in dots. Refused data gives a
// null image, which DataThatDoesNotFitIsRefused checks for.
QImage Draw(Symbology s, const char *data, int module = 2, int height = 80)
{
    Drawing d;
    d.symbology = s;
    d.module = module;
    d.height = height;
    const std::optional<QImage> image = emu::barcode::render(QByteArray(data), d);
    return image ? *image : QImage();
}

// '1' stands for a dark module and '0' for a light one, in row order.
std::string Bits(const std::vector<bool> &modules)
{
    std::string s;
    for (bool dark : modules)
        s += dark ? '1' : '0';
    return s;
}

// Encodes without drawing. The result holds one string per row, separators included, and is empty
// when the encoder refuses the data.
std::vector<std::string> RowBits(databar::Kind kind, const char *data)
{
    std::vector<std::string> rows;
    if (const auto symbol = databar::encode(kind, QByteArray(data)))
        for (const databar::Row &row : *symbol)
            rows.push_back(Bits(row.modules));
    return rows;
}

// The item number alone, "(01)12345678901231", is left out: this reader does not read it (nor the
// same symbol from another encoder); with any field after it, it does.
TEST(OwnBarcodes, WhatTheReaderReadsBack)
{
    // Thirteen digits get a check digit. For 1234567890123, the digits weighted 3, 1, 3, … from
    // the right sum to 109, giving check 1; thirteen nines sum to 243, giving check 7. Plain
    // digits for the expanded kinds come back bracketed the way the reader splits them.
    struct Case {
        Symbology symbology;
        const char *data;
        ZXing::BarcodeFormat format;
        const char *read;
    } const cases[] = {
        {Symbology::DataBar, "1234567890123", ZXing::BarcodeFormat::DataBar, "12345678901231"},
        {Symbology::DataBar, "0000000000000", ZXing::BarcodeFormat::DataBar, "00000000000000"},
        {Symbology::DataBar, "9999999999999", ZXing::BarcodeFormat::DataBar, "99999999999997"},
        {Symbology::DataBar, "04012345678901", ZXing::BarcodeFormat::DataBar, "04012345678901"},
        {Symbology::DataBarTruncated, "2001234567890", ZXing::BarcodeFormat::DataBar, "20012345678909"},
        {Symbology::DataBarStacked, "1234567890123", ZXing::BarcodeFormat::DataBar, "12345678901231"},
        {Symbology::DataBarStackedOmni, "7612345678900", ZXing::BarcodeFormat::DataBar, "76123456789008"},
        {Symbology::DataBarExpandedStacked, "123456789012", ZXing::BarcodeFormat::DataBarExpanded, "(12)345678(90)12"},
        {Symbology::DataBarExpandedStacked, "(90)A1B2C3D4(10)12345678901234567890", ZXing::BarcodeFormat::DataBarExpanded,
         "(90)A1B2C3D4(10)12345678901234567890"},
        {Symbology::DataBarExpanded, "123456789012", ZXing::BarcodeFormat::DataBarExpanded, "(12)345678(90)12"},
        {Symbology::DataBarExpanded, "(01)12345678901231(10)1", ZXing::BarcodeFormat::DataBarExpanded, "(01)12345678901231(10)1"},
        {Symbology::DataBarExpanded, "(01)12345678901231(10)12", ZXing::BarcodeFormat::DataBarExpanded, "(01)12345678901231(10)12"},
        {Symbology::DataBarExpanded, "(10)1", ZXing::BarcodeFormat::DataBarExpanded, "(10)1"},
        {Symbology::DataBarExpanded, "(01)98898765432106(3202)012345(15)991231", ZXing::BarcodeFormat::DataBarExpanded,
         "(01)98898765432106(3202)012345(15)991231"},
        {Symbology::DataBarExpanded, "(10)ABC-12/x(21)a b", ZXing::BarcodeFormat::DataBarExpanded, "(10)ABC-12/x(21)a b"},
        {Symbology::DataBarExpanded, "(90)A1B2C3D4(10)12345678901234567890", ZXing::BarcodeFormat::DataBarExpanded,
         "(90)A1B2C3D4(10)12345678901234567890"},
    };
    // Each case is drawn at 1 and at 3 dots a module, and the reader must return the same text for
    // both.
    for (const Case &c : cases) {
        for (int module : {1, 3}) {
            const QImage image = Draw(c.symbology, c.data, module);
            ASSERT_FALSE(image.isNull()) << c.data;
            EXPECT_EQ(Read(image, c.format), c.read) << c.data << ", module " << module;
        }
    }
}

TEST(OwnBarcodes, Code32IsCode39OfTheNumberInBase32)
{
    // An eight-digit input gets a check digit appended. For 12345678, the odd places sum to
    // 1+3+5+7 = 16; the even places doubled are 4, 8, 12 and 16, with digit sums 4+8+3+7 = 22. The
    // total of 38 gives check 8, so 12345678 and 123456788 draw the same bars, and 123456789 is
    // refused.
    struct Case {
        const char *data;
        const char *bars;   // what a Code 39 reader reads
        const char *number; // the nine digits it stands for
    } const cases[] = {
        {"12345678", "3PRM8N", "123456788"},
        {"123456788", "3PRM8N", "123456788"},
        {"00000000", "000000", "000000000"},
        {"99999999", "XTPLHS", "999999992"},
        {"03528301", "11NS23", "035283011"},
    };
    // The Code 32 alphabet: digits, then consonant letters. The loop reads the decoded bars as a
    // base-32 number.
    const QByteArray digits = "0123456789BCDFGHJKLMNPQRSTUVWXYZ";
    for (const Case &c : cases) {
        const std::string read = Read(Draw(Symbology::Code32, c.data), ZXing::BarcodeFormat::Code39);
        EXPECT_EQ(read, c.bars) << c.data;
        long long number = 0;
        for (char ch : read)
            number = number * 32 + digits.indexOf(ch);
        // Padded to nine digits, so that 00000000 reads as 000000000.
        EXPECT_EQ(QByteArray::number(number).rightJustified(9, '0').toStdString(), c.number) << c.data;
    }
}

TEST(OwnBarcodes, DataThatDoesNotFitIsRefused)
{
    struct Case {
        Symbology symbology;
        const char *data;
    } const cases[] = {
        {Symbology::DataBar, "123456789012"},           // too short
        {Symbology::DataBar, "12345678901234"},         // wrong check digit
        {Symbology::DataBar, "123456789012A"},          // not a number
        {Symbology::DataBarStacked, "123456789012345"}, // too long
        {Symbology::DataBarLimited, "2345678901234"},   // a limited code starts with 0 or 1
        {Symbology::DataBarExpanded, ""},
        {Symbology::DataBarExpanded, "(10"},
        {Symbology::DataBarExpanded, "(1)23"},
        {Symbology::DataBarExpanded, "abc\xe9"},                                                   // outside the character set
        {Symbology::DataBarExpandedStacked, "(90)1234567890123456789012345678901234567890123456789012345678901234567890"}, // longer than 21 characters
        {Symbology::Code32, "1234567"},
        {Symbology::Code32, "123456789"}, // wrong check digit
        {Symbology::Code32, "1234567A"},
    };
    // Each refused input must draw nothing: render returns no image and Draw gives a null one.
    for (const Case &c : cases)
        EXPECT_TRUE(Draw(c.symbology, c.data).isNull()) << c.data;
}

TEST(OwnBarcodes, TheTextPrintedWithTheCode)
{
    const struct {
        Symbology symbology;
        const char *data;
        const char *text;
    } cases[] = {
        {Symbology::Code32, "12345678", "A123456788"},
        {Symbology::Code32, "1234567", "1234567"}, // not a number of the kind: as sent
        {Symbology::DataBar, "1234567890123", "(01)12345678901231"},
        {Symbology::DataBarLimited, "01234567890128", "(01)01234567890128"},
        {Symbology::DataBarExpanded, "(10)AB", "(10)AB"},
        {Symbology::Code128, "abc", "abc"},
    };
    // Code 32 is printed with an A before its nine digits, and a DataBar number as (01) plus
    // fourteen digits. Other codes, and a Code 32 input that is not a valid number of the kind,
    // are printed as sent.
    for (const auto &c : cases)
        EXPECT_EQ(emu::barcode::humanReadable(c.data, c.symbology), QString::fromLatin1(c.text)) << c.data;
}

TEST(OwnBarcodes, StackedRowsHoldTheOneRowSymbol)
{
    // The upper row less its closing guard and the lower row less its opening guard give the
    // omnidirectional row, which the reader reads.
    for (const char *data : {"1234567890123", "0000000000000", "7612345678900"}) {
        // The omnidirectional kind has a single row.
        const std::string one = RowBits(databar::Kind::Omnidirectional, data).at(0);
        for (databar::Kind kind : {databar::Kind::Stacked, databar::Kind::StackedOmnidirectional}) {
            const std::vector<std::string> rows = RowBits(kind, data);
            ASSERT_FALSE(rows.empty());
            // The first 48 modules of the top row plus all but the first 2 modules of the bottom
            // row. Front and back are the bar rows; the rows between them are separators.
            EXPECT_EQ(rows.front().substr(0, 48) + rows.back().substr(2), one) << data;
        }
    }
}

TEST(OwnBarcodes, HeightsOfTheRows)
{
    struct Case {
        databar::Kind kind;
        std::vector<int> heights; // in modules; 0 the bar height asked for
    } const cases[] = {
        {databar::Kind::Omnidirectional, {0}},
        {databar::Kind::Truncated, {13}},
        {databar::Kind::Stacked, {5, 1, 7}},
        {databar::Kind::StackedOmnidirectional, {33, 1, 1, 1, 33}},
        {databar::Kind::Limited, {0}},
    };
    // A height of 0 stands for the bar height the drawing asks for; the other heights are in
    // modules.
    for (const Case &c : cases) {
        const std::optional<databar::Rows> rows = databar::encode(c.kind, "1234567890123");
        ASSERT_TRUE(rows);
        std::vector<int> heights;
        for (const databar::Row &row : *rows)
            heights.push_back(row.height);
        EXPECT_EQ(heights, c.heights) << int(c.kind);
    }
    // Drawn with two dots a module: the truncated code 26 dots high, the stack 28.
    EXPECT_EQ(Draw(Symbology::DataBarTruncated, "1234567890123").height(), 26);
    EXPECT_EQ(Draw(Symbology::DataBarStacked, "1234567890123").height(), 26);
    EXPECT_EQ(Draw(Symbology::DataBar, "1234567890123").height(), 80);
    EXPECT_EQ(Draw(Symbology::DataBar, "1234567890123").width(), 96 * 2);
}

// These rows come from encode without drawing, so the limited kind, which the reader does not
// read, and the separator rows are checked module by module.
TEST(OwnBarcodes, ReferenceRowsOfTheLimitedKindAndTheStackedSeparators)
{
    struct Case {
        databar::Kind kind;
        const char *data;
        std::vector<std::string> rows;
    } const cases[] = {
        {databar::Kind::Limited, "1234567890123",
         {"0100110011110010100010011101011010101100100101001010100101000001110001110100000"}},
        {databar::Kind::Limited, "0123456789012",
         {"0101000000111001010000101001010010101101001101000111001101010101111000010100000"}},
        {databar::Kind::Stacked, "1234567890123",
         {"01011101001000000100111000000001010000101111101010",
          "00001010100110111010000101011110101101010000110000",
          "10110100011001100101111111110001011011000111000101"}},
        {databar::Kind::Stacked, "2914177763170",
         {"01010000001001101100011111000001011001011011111010",
          "00000110110100010010100000101110101101101100010000",
          "10101001100011100101111111110001000010010001101101"}},
        {databar::Kind::StackedOmnidirectional, "1234567890123",
         {"01011101001000000100111000000001010000101111101010",
          "00000010110111111010000101010100101111010000010000",
          "00000101010101010101010101010101010101010101010000",
          "00001011100110011010000000001010100100111000110000",
          "10110100011001100101111111110001011011000111000101"}},
        {databar::Kind::ExpandedStacked, "123456789012",
         {"010100111000100001101111111100001010000000110010010101000001110011101011110000001110111000001011100101",
          "000011000111011110010000000010100101111111001101101010111110001100010100001010100001000111110100010000",
          "000001010101010101010101010101010101010101010101010101010101010101010101010101010101010101010101010000",
          "000001101000011001001010000001010010110111111001110000000000000000000000000000000000000000000000000000",
          "001000010111100110110001111110000101001000000110001010000000000000000000000000000000000000000000000000"}},
        {databar::Kind::ExpandedStacked, "(90)1234567890123456789012345678",
         {"010100111000110011101111111100001010000010001110110100111110001011101011111000000110001111010011000101",
          "000011000111001100010000000010100101111101110001001011000001110100010100000101010001110000101100110000",
          "000001010101010101010101010101010101010101010101010101010101010101010101010101010101010101010101010000",
          "000010111011100011100001000000001011101111100011010111100011100110101001010000001010000100101110000000",
          "101001000100011100011100111111110100010000011100101000011100011001010100001111110001111011010001111010",
          "000010111011100011100001000000001011101111100011010111100011100110101001010000001010000100101110000000",
          "000001010101010101010101010101010101010101010101010101010101010101010101010101010101010101010101010000",
          "000010000110110001010100101010100100111000100011011000101100001001110100000000010000000000000000000000",
          "010001111001001110100011000000001011000111011100100111010011110110001011111111100110100000000000000000"}},
    };
    // Whole vectors are compared, so the row count and every module of each row must match.
    for (const Case &c : cases)
        EXPECT_EQ(RowBits(c.kind, c.data), c.rows) << int(c.kind) << " " << c.data;
}

} // namespace
