#pragma once
// Barcodes as dots: a code's data and drawing parameters turned into a picture with the
// barcode writer, as the register draws it on the paper and as the tape is shown.
//
// The drawing parameters travel with a printed barcode as text, "key=value" pairs separated by
// ";": format (the symbology's name), module (dots per narrow bar or per module), height (dots,
// of a linear code's bars or a PDF417 row), align (0 centre, 1 left, 2 right), hri (the data
// in text: 0 none, 1 below, 2 above, 3 both), ecc (error correction level, -1 the default).

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace emu::barcode {

enum class Symbology {
    Code128, Code39, Code93, ITF, Codabar, EAN8, EAN13, UPCA, UPCE, QRCode, PDF417, DataMatrix, Aztec,
    Code32, DataBar, DataBarTruncated, DataBarStacked, DataBarStackedOmni, DataBarLimited, DataBarExpanded, DataBarExpandedStacked,
};

struct Drawing {
    Symbology symbology = Symbology::Code128;
    int module = 2;
    int height = 100;
    int align = 0;
    int hri = 0;
    int ecc = -1;

    QString toText() const;
    static std::optional<Drawing> fromText(const QString &text);
};

bool isTwoDimensional(Symbology symbology);
QString symbologyName(Symbology symbology);

// The data as the symbology takes it: the leading digits of an EAN or UPC code without its
// check digit (the writer adds it); the nine digits of a CODE32 number, its check digit added to
// eight; the item number or element string of a DataBar code; other data unchanged. Nothing
// when the symbology cannot hold it.
std::optional<QByteArray> normalised(Symbology symbology, const QByteArray &data);

// A CODE32 number (nine digits, the last its check digit) as the six base-32 characters its
// Code 39 bars carry.
QByteArray code32Text(const QByteArray &nineDigits);

// The text printed with the code: a CODE32 number as "A" and its nine digits, a 14-digit
// DataBar code as "(01)" and the item number with its check digit, other data as sent.
QString humanReadable(const QByteArray &data, Symbology symbology);

// The code drawn: black dots on white (Format_Grayscale8), at its module size and height, with
// no quiet zone; nothing when the data does not fit the symbology.
std::optional<QImage> render(const QByteArray &data, const Drawing &drawing);

// A picture's dark dots as dot rows of rowBytes bytes (leftmost dot in bit 0), placed by align
// (0 centre, 1 left, 2 right) and cut at the row's end.
QByteArray toDotRows(const QImage &image, int rowBytes, int align);

} // namespace emu::barcode
