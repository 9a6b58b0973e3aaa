#include "emulator/engine/BarcodeRaster.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QStringList>
#include <algorithm>
#include <exception>

namespace emu::barcode {

namespace {

struct SymbologyInfo {
    Symbology symbology;
    const char *name;
    ZXing::BarcodeFormat format;
    int digitsWithoutCheck; // EAN and UPC: digits before the check digit; 0 otherwise
};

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
};

const SymbologyInfo &info(Symbology s)
{
    return *std::find_if(std::begin(kSymbologies), std::end(kSymbologies), [s](const SymbologyInfo &i) { return i.symbology == s; });
}

bool allDigits(const QByteArray &data)
{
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
    for (const QString &pair : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        if (key == QLatin1String("format")) {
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

std::optional<QByteArray> normalised(Symbology s, const QByteArray &data)
{
    const int digits = info(s).digitsWithoutCheck;
    if (digits == 0)
        return data.isEmpty() ? std::nullopt : std::optional<QByteArray>(data);
    if (!allDigits(data) || data.size() < digits)
        return std::nullopt;
    if (s == Symbology::UPCE && data[0] != '0' && data[0] != '1')
        return std::nullopt; // the number system of a UPC-E code is 0 or 1
    return data.left(digits);
}

std::optional<QImage> render(const QByteArray &data, const Drawing &drawing)
{
    const std::optional<QByteArray> content = normalised(drawing.symbology, data);
    if (!content)
        return std::nullopt;
    const int module = std::clamp(drawing.module, 1, 16);
    try {
        ZXing::MultiFormatWriter writer(info(drawing.symbology).format);
        writer.setMargin(0);
        if (drawing.ecc >= 0)
            writer.setEccLevel(drawing.ecc);
        const bool twoD = isTwoDimensional(drawing.symbology);
        if (twoD)
            writer.setEncoding(ZXing::CharacterSet::ISO8859_1);
        // One dot per module (a PDF417 row its module high), enlarged below.
        const ZXing::BitMatrix m = writer.encode(bytesAsText(*content), 1, 1);
        if (m.width() < 1 || m.height() < 1)
            return std::nullopt;
        const int rowHeight = twoD ? module : std::max(1, drawing.height);
        QImage image(m.width() * module, twoD ? m.height() * module : rowHeight, QImage::Format_Grayscale8);
        image.fill(255);
        for (int y = 0; y < image.height(); ++y) {
            uchar *line = image.scanLine(y);
            const int my = twoD ? y / module : 0;
            for (int x = 0; x < image.width(); ++x)
                if (m.get(x / module, my))
                    line[x] = 0;
        }
        return image;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QByteArray toDotRows(const QImage &image, int rowBytes, int align)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int width = rowBytes * 8;
    const int left = align == 1 ? 0 : align == 2 ? width - grey.width() : (width - grey.width()) / 2;
    QByteArray rows(qsizetype(rowBytes) * grey.height(), '\0');
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            const int at = left + x;
            if (at >= 0 && at < width && line[x] < 128)
                rows[qsizetype(y) * rowBytes + at / 8] = char(quint8(rows[qsizetype(y) * rowBytes + at / 8]) | (1u << (at % 8)));
        }
    }
    return rows;
}

} // namespace emu::barcode
