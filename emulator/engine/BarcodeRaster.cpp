#include "emulator/engine/BarcodeRaster.h"

#include "common/CodePage.h"
#include "emulator/engine/DataBar.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QStringList>
#include <algorithm>
#include <exception>

namespace emu::barcode {

namespace {

// How a symbology is drawn: by the barcode writer in its format, or by our own DataBar encoder.
struct SymbologyInfo {
    Symbology symbology;
    const char *name;
    // For the DataBar entries the format is None and goes unused, since render draws them with the
    // databar encoder. Code32 is drawn by the Code 39 writer from the text code32Text makes.
    ZXing::BarcodeFormat format;
    int digitsWithoutCheck = 0; // EAN and UPC: digits before the check digit; 0 otherwise
    std::optional<databar::Kind> dataBar = std::nullopt;
};

// info dereferences its search result without an end check, so every Symbology value needs an
// entry here. fromText matches these names, so each must be unique for a format to come back from
// text.
constexpr SymbologyInfo kSymbologies[] = {
    {Symbology::Code128, "Code128", ZXing::BarcodeFormat::Code128, 0},
    {Symbology::Code39, "Code39", ZXing::BarcodeFormat::Code39, 0},
    {Symbology::Code93, "Code93", ZXing::BarcodeFormat::Code93, 0},
    {Symbology::ITF, "ITF", ZXing::BarcodeFormat::ITF, 0},
    {Symbology::Codabar, "Codabar", ZXing::BarcodeFormat::Codabar, 0},
    {Symbology::EAN8, "EAN8", ZXing::BarcodeFormat::EAN8, 7},
    {Symbology::EAN13, "EAN13", ZXing::BarcodeFormat::EAN13, 12},
    {Symbology::UPCA, "UPCA", ZXing::BarcodeFormat::UPCA, 11},
    {Symbology::UPCE, "UPCE", ZXing::BarcodeFormat::UPCE, 7},
    {Symbology::QRCode, "QRCode", ZXing::BarcodeFormat::QRCode, 0},
    {Symbology::PDF417, "PDF417", ZXing::BarcodeFormat::PDF417, 0},
    {Symbology::DataMatrix, "DataMatrix", ZXing::BarcodeFormat::DataMatrix, 0},
    {Symbology::Aztec, "Aztec", ZXing::BarcodeFormat::Aztec, 0},
    {Symbology::Code32, "Code32", ZXing::BarcodeFormat::Code39, 0},
    {Symbology::DataBar, "DataBar", ZXing::BarcodeFormat::None, 0, databar::Kind::Omnidirectional},
    {Symbology::DataBarTruncated, "DataBarTruncated", ZXing::BarcodeFormat::None, 0, databar::Kind::Truncated},
    {Symbology::DataBarStacked, "DataBarStacked", ZXing::BarcodeFormat::None, 0, databar::Kind::Stacked},
    {Symbology::DataBarStackedOmni, "DataBarStackedOmni", ZXing::BarcodeFormat::None, 0, databar::Kind::StackedOmnidirectional},
    {Symbology::DataBarLimited, "DataBarLimited", ZXing::BarcodeFormat::None, 0, databar::Kind::Limited},
    {Symbology::DataBarExpanded, "DataBarExpanded", ZXing::BarcodeFormat::None, 0, databar::Kind::Expanded},
    {Symbology::DataBarExpandedStacked, "DataBarExpandedStacked", ZXing::BarcodeFormat::None, 0, databar::Kind::ExpandedStacked},
};

// code32Text picks from these 32 characters by value % 32, so their order fixes each place's
// character.
constexpr char kBase32[] = "0123456789BCDFGHJKLMNPQRSTUVWXYZ";
constexpr int kCode32Digits = 8;
constexpr int kCode32Characters = 6;

// The check digit of a CODE32 number: the digits in odd places as they are, those in even places
// doubled and their digits added, all modulo 10.
int code32Check(const QByteArray &digits)
{
    int sum = 0;
    // Example: for 12345678 the digits at even indexes give 1+3+5+7 = 16, and those at odd indexes
    // doubled give 4, 8, 12 → 3 and 16 → 7, 22 in all; 38 % 10 = 8. Only the first eight bytes are
    // read, so the caller must already have checked for eight digits.
    for (int i = 0; i < kCode32Digits; ++i) {
        const int d = digits[i] - '0';
        sum += i % 2 == 0 ? d : (2 * d) / 10 + (2 * d) % 10;
    }
    return sum % 10;
}

// One row of a symbol's modules and its height in dots.
struct ModuleRow {
    std::vector<bool> dark;
    // Already in dots: one module times the module size for a two-dimensional row, the bar height
    // for a linear one, and a DataBar row's own height times the module size.
    int height;
};

// Precondition: s appears in kSymbologies, because the search result is dereferenced unchecked.
const SymbologyInfo &info(Symbology s)
{
    return *std::find_if(std::begin(kSymbologies), std::end(kSymbologies), [s](const SymbologyInfo &i) { return i.symbology == s; });
}

bool allDigits(const QByteArray &data)
{
    // Empty data counts as not all digits, so normalised refuses it for CODE32 and for the EAN and
    // UPC codes.
    return !data.isEmpty() && std::all_of(data.begin(), data.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Every byte as one character (the writer's ISO 8859-1 text), so that binary data stays as it is.
std::wstring bytesAsText(const QByteArray &data)
{
    std::wstring text;
    for (char c : data)
        text += wchar_t(quint8(c));
    return text;
}

} // namespace

bool isTwoDimensional(Symbology s)
{
    return s == Symbology::QRCode || s == Symbology::PDF417 || s == Symbology::DataMatrix || s == Symbology::Aztec;
}

QString symbologyName(Symbology s) { return QString::fromLatin1(info(s).name); }

QString Drawing::toText() const
{
    // The keys come out in a fixed order; fromText reads them in any order.
    return QStringLiteral("format=%1;module=%2;height=%3;align=%4;hri=%5;ecc=%6")
        .arg(symbologyName(symbology))
        .arg(module)
        .arg(height)
        .arg(align)
        .arg(hri)
        .arg(ecc);
}

std::optional<Drawing> Drawing::fromText(const QString &text)
{
    Drawing d;
    bool haveFormat = false;
    // Empty pieces, as from a trailing ';', are skipped. Unknown keys are ignored, absent ones
    // keep Drawing's defaults, and a value that is not a number reads as 0.
    for (const QString &pair : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        // Everything after the first '=' is the value, so a value that itself holds '=' stays
        // whole.
        const QString value = pair.section(QLatin1Char('='), 1);
        if (key == QLatin1String("format")) {
            // A name matching no entry leaves haveFormat false, and the whole text is refused.
            for (const SymbologyInfo &i : kSymbologies)
                if (value == QLatin1String(i.name)) {
                    d.symbology = i.symbology;
                    haveFormat = true;
                }
        } else if (key == QLatin1String("module")) {
            d.module = value.toInt();
        } else if (key == QLatin1String("height")) {
            d.height = value.toInt();
        } else if (key == QLatin1String("align")) {
            d.align = value.toInt();
        } else if (key == QLatin1String("hri")) {
            d.hri = value.toInt();
        } else if (key == QLatin1String("ecc")) {
            d.ecc = value.toInt();
        }
    }
    if (!haveFormat)
        return std::nullopt;
    return d;
}

QByteArray code32Text(const QByteArray &nineDigits)
{
    // Nine digits are at most 999999999, below 32^6 = 1073741824, so six base-32 places always
    // hold the number. Example: 32 gives index 0 in the last place and 1 in the one before,
    // "000010".
    qlonglong value = nineDigits.toLongLong();
    QByteArray text(kCode32Characters, '0');
    for (int i = kCode32Characters - 1; i >= 0; --i, value /= 32)
        text[i] = kBase32[value % 32];
    return text;
}

QString humanReadable(const QByteArray &data, Symbology s)
{
    const std::optional<QByteArray> content = normalised(s, data);
    const std::optional<databar::Kind> kind = info(s).dataBar;
    if (content && s == Symbology::Code32)
        return QLatin1Char('A') + QString::fromLatin1(*content);
    // Only the item-number DataBar kinds get "(01)" and the check digit. An expanded code's text,
    // and any data normalised refuses, falls through to Cp1251ToString of the raw data.
    if (content && kind && *kind != databar::Kind::Expanded && *kind != databar::Kind::ExpandedStacked)
        return QStringLiteral("(01)") + QString::fromLatin1(databar::withCheckDigit(*content));
    return Cp1251ToString(data);
}

std::optional<QByteArray> normalised(Symbology s, const QByteArray &data)
{
    if (const std::optional<databar::Kind> kind = info(s).dataBar) {
        // Expanded kinds take an element string, and the others a 13-digit item number, with a
        // leading 0 or 1 required for Limited.
        if (*kind == databar::Kind::Expanded || *kind == databar::Kind::ExpandedStacked)
            return databar::elementString(data);
        return databar::itemNumber(data, *kind == databar::Kind::Limited);
    }
    if (s == Symbology::Code32) {
        // Takes eight digits or nine; with nine, the ninth is a check digit that must match
        // code32Check.
        if (!allDigits(data) || (data.size() != kCode32Digits && data.size() != kCode32Digits + 1))
            return std::nullopt;
        const int check = code32Check(data);
        if (data.size() == kCode32Digits + 1 && data[kCode32Digits] - '0' != check)
            return std::nullopt;
        // Always nine digits out: the first eight and the computed check digit.
        return data.left(kCode32Digits) + char('0' + check);
    }
    const int digits = info(s).digitsWithoutCheck;
    if (digits == 0)
        return data.isEmpty() ? std::nullopt : std::optional<QByteArray>(data);
    // Longer input is allowed, because left() keeps only the leading digits. A supplied check
    // digit is therefore cut off without being compared; for example, thirteen EAN13 digits become
    // twelve.
    if (!allDigits(data) || data.size() < digits)
        return std::nullopt;
    if (s == Symbology::UPCE && data[0] != '0' && data[0] != '1')
        return std::nullopt; // the number system of a UPC-E code is 0 or 1
    return data.left(digits);
}

namespace {

// The symbol's rows from our own encoder, a row without a height of its own as high as the bars.
std::optional<std::vector<ModuleRow>> dataBarRows(databar::Kind kind, const QByteArray &data, int module, int barHeight)
{
    const std::optional<databar::Rows> rows = databar::encode(kind, data);
    if (!rows)
        return std::nullopt;
    std::vector<ModuleRow> out;
    for (const databar::Row &row : *rows)
        out.push_back({row.modules, row.height > 0 ? row.height * module : barHeight});
    return out;
}

// The symbol's rows from the barcode writer: a linear code's one row as high as the bars, a
// two-dimensional code's rows a module high each.
std::optional<std::vector<ModuleRow>> writerRows(const SymbologyInfo &i, const QByteArray &content, const Drawing &drawing, int module)
{
    ZXing::MultiFormatWriter writer(i.format);
    // With a zero margin the picture carries no quiet zone.
    writer.setMargin(0);
    // An ecc of -1 leaves the writer's default level.
    if (drawing.ecc >= 0)
        writer.setEccLevel(drawing.ecc);
    const bool twoD = isTwoDimensional(drawing.symbology);
    if (twoD)
        writer.setEncoding(ZXing::CharacterSet::ISO8859_1);
    // Each cell of the matrix is used as one module, and an empty matrix counts as failure.
    const ZXing::BitMatrix m = writer.encode(bytesAsText(content), 1, 1);
    if (m.width() < 1 || m.height() < 1)
        return std::nullopt;
    std::vector<ModuleRow> rows;
    // A linear code uses only the matrix's first row, stretched to drawing.height dots (at least
    // 1).
    for (int y = 0; y < (twoD ? m.height() : 1); ++y) {
        ModuleRow row{std::vector<bool>(size_t(m.width())), twoD ? module : std::max(1, drawing.height)};
        for (int x = 0; x < m.width(); ++x)
            row.dark[size_t(x)] = m.get(x, y);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

std::optional<QImage> render(const QByteArray &data, const Drawing &drawing)
{
    const std::optional<QByteArray> content = normalised(drawing.symbology, data);
    if (!content)
        return std::nullopt;
    // The module size is held to 1–16 dots, so a zero or negative value still draws.
    const int module = std::clamp(drawing.module, 1, 16);
    const SymbologyInfo &i = info(drawing.symbology);
    std::optional<std::vector<ModuleRow>> rows;
    // The writer may throw on data its format cannot take, and that becomes nothing, like any
    // refusal.
    try {
        if (i.dataBar)
            rows = dataBarRows(*i.dataBar, *content, module, std::max(1, drawing.height));
        else
            rows = writerRows(i, drawing.symbology == Symbology::Code32 ? code32Text(*content) : *content, drawing, module);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (!rows || rows->empty())
        return std::nullopt;
    // Rows can differ in width, as in stacked DataBar, so the picture takes the widest row and
    // stacks the heights.
    size_t width = 0;
    int height = 0;
    for (const ModuleRow &row : *rows) {
        width = std::max(width, row.dark.size());
        height += row.height;
    }
    // Example: 67 modules at module 2 make a picture 134 dots wide.
    QImage image(int(width) * module, height, QImage::Format_Grayscale8);
    // The picture starts white, and the loop below only darkens it; shorter rows leave the rest of
    // their lines white.
    image.fill(255);
    int y = 0;
    for (const ModuleRow &row : *rows)
        for (int k = 0; k < row.height; ++k, ++y) {
            uchar *line = image.scanLine(y);
            // x / module maps a dot back to its module: at module 3, dot 7 belongs to module 2.
            for (int x = 0; x < int(row.dark.size()) * module; ++x)
                if (row.dark[size_t(x / module)])
                    line[x] = 0;
        }
    return image;
}

QByteArray toDotRows(const QImage &image, int rowBytes, int align)
{
    // Any input format is turned to greyscale first, and a dot darker than 128 prints.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int width = rowBytes * 8;
    // Left offset: 1 is left, 2 is right and anything else is centred. Example: rowBytes 48 gives
    // 384 dots, and a 134-dot picture centred starts at (384 − 134) / 2 = 125. The offset goes
    // negative when the picture is wider than the row.
    const int left = align == 1 ? 0 : align == 2 ? width - grey.width() : (width - grey.width()) / 2;
    QByteArray rows(qsizetype(rowBytes) * grey.height(), '\0');
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            const int at = left + x;
            // Dots falling outside the row on either side are dropped.
            if (at >= 0 && at < width && line[x] < 128)
                rows[qsizetype(y) * rowBytes + at / 8] = char(quint8(rows[qsizetype(y) * rowBytes + at / 8]) | (1u << (at % 8)));
        }
    }
    return rows;
}

} // namespace emu::barcode
