/*
 * Turns picture rows into dot-line bytes and makes pictures black and white. Both monochrome
 * functions paint the pixels of an RGB32 copy black or white, by average brightness or against the
 * neighbours, then write the copy back and threshold it to one bit per pixel.
 */
#include "testbench/pages/printing/untImageLines.h"

#include <vector>

// Any buffer other than Wide512 gets 40 bytes.
int BufferRowBytes(TGraphBuffer Buffer) { return Buffer == TGraphBuffer::Wide512 ? 64 : 40; }

QByteArray GetLineData(const QImage &Image, int Row, TGraphBuffer Buffer, bool LimitToImage)
{
    int length = BufferRowBytes(Buffer);
    // E.g. a 100-pixel-wide picture gives (100 + 7) / 8 = 13 bytes, fewer than either buffer's
    // row.
    if (LimitToImage)
        length = std::min(length, (Image.width() + 7) / 8);
    QByteArray bytes(length, '\0');
    for (int k = 0; k < length; ++k) {
        quint8 b = 0;
        for (int i = 0; i < 8; ++i) {
            const int x = k * 8 + i;
            // The alpha byte is masked off, and a row past the picture's bottom gives all-zero
            // bytes.
            if (x < Image.width() && Row < Image.height() && (Image.pixel(x, Row) & 0xFFFFFF) == 0)
                b = quint8(b | (1u << i));
        }
        bytes[k] = char(b);
    }
    return bytes;
}

namespace {

int Brightness(QRgb c) { return qRed(c) * qRed(c) + qGreen(c) * qGreen(c) + qBlue(c) * qBlue(c); }
int ColorToInt(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); }

void ToMonochrome(QImage &Image) { Image = Image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither); }

} // namespace

void MonochromeImage(QImage &Image)
{
    if (Image.isNull())
        return;
    QImage rgb = Image.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            sum += Brightness(rgb.pixel(x, y));
    const double average = sum / (double(rgb.width()) * rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            rgb.setPixel(x, y, average > Brightness(rgb.pixel(x, y)) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    Image = rgb;
    ToMonochrome(Image);
}

void MonochromeImage2(QImage &Image)
{
    if (Image.isNull())
        return;
    QImage rgb = Image.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width(), h = rgb.height();
    // Decided on the unchanged picture, painted afterwards.
    std::vector<QRgb> out(size_t(w) * h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            QRgb c = rgb.pixel(x, y);
            if (x == w - 1 || y == h - 1) {
                c = qRgb(255, 255, 255);
            } else if (x > 0 && y > 0) {
                int neighbours = 0;
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy)
                        if (dx || dy)
                            neighbours += ColorToInt(rgb.pixel(x + dx, y + dy));
                // E.g. a pixel whose r + g + b is 90, beside neighbours summing to 900, turns
                // black, since 720 < 900.
                c = 8 * ColorToInt(rgb.pixel(x, y)) < neighbours ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            }
            out[size_t(y) * w + x] = c;
        }
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            rgb.setPixel(x, y, out[size_t(y) * w + x]);
    Image = rgb;
    // The threshold only repacks the painted pixels, but it does decide the first column and row,
    // which keep their colours.
    ToMonochrome(Image);
}
