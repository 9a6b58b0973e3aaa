// LoadImage: the driver reads a picture file itself and loads it into the register's graphics
// memory as dot rows of the extended buffer, block by block.
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "driver/local/LocalMethods.h"

#include "common/CodePage.h"

#include <QImage>

namespace zelmar {
namespace {

constexpr int kRowBytes = 40;   // the extended buffer's rows: 320 dots
constexpr int kRowsPerBlock = 5; // rows sent in one command

// A row of the picture as dots: a dark pixel is a dot, the leftmost in bit 0; the picture is
// placed at `left` on the row and cut at its end.
QByteArray dotRow(const QImage &image, int y, int left)
{
    QByteArray row(kRowBytes, '\0');
    for (int x = 0; x < image.width(); ++x) {
        const int at = left + x;
        if (at < 0 || at >= kRowBytes * 8 || qGray(image.pixel(x, y)) >= 128)
            continue;
        row[at / 8] = char(quint8(row[at / 8]) | (1u << (at % 8)));
    }
    return row;
}

int loadImage(TZelmar &d)
{
    const QImage image(d.FileName());
    if (image.isNull())
        return kImageFileError;
    const int first = d.LineNumber();
    const int left = d.CenterImage() ? std::max(0, (kRowBytes * 8 - image.width()) / 2) : 0;
    for (int y = 0; y < image.height(); y += kRowsPerBlock) {
        QByteArray block;
        for (int r = y; r < std::min(image.height(), y + kRowsPerBlock); ++r)
            block += dotRow(image, r, left);
        d.SetLineNumber(first + y);
        d.SetLineData(Cp1251ToString(block));
        if (const int rc = d.call(MethodId::LoadLineDataEx))
            return rc;
    }
    d.SetLineNumber(first);
    d.SetFirstLineNumber(first);
    d.SetLastLineNumber(first + image.height() - 1);
    return kOk;
}

constexpr LocalMethodEntry kEntries[] = {
    {MethodId::LoadImage, &loadImage},
};

} // namespace

LocalMethodTable imageLocalMethods() { return {kEntries, int(std::size(kEntries))}; }

} // namespace zelmar
