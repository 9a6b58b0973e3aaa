/*
 * Draws a list of tape items as one picture of the paper and records the rectangle each item takes
 * on it. render works in two passes: it first turns every item into pieces (a height plus an
 * optional drawing function), sums their heights with the margins to size the image, then draws
 * the pieces from top to bottom. Text is laid out in fixed character cells taken from the font
 * metrics, falling back to font 1 and then to fixed metrics. Barcodes come from the barcode raster
 * with optional human-readable text, or as bracketed text when no code can be drawn.
 */
#include "emulator/tape/TapeRenderer.h"

#include "common/CodePage.h"
#include "emulator/engine/BarcodeRaster.h"
#include "emulator/engine/Fonts.h"
#include "emulator/engine/Profile.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <functional>

namespace emu::tape {

namespace {

constexpr int kFallbackWidth = 576;
constexpr int kCutHeight = 24;
constexpr int kBarcodeGap = 8; // blank dots above and below a code

struct Layout {
    int printWidth = kFallbackWidth;
    FontMetrics receiptFont;
};

// Falls back from the requested font to font 1, then to fixed 12 by 24 dot cells; both sizes must
// be positive, since textPiece divides by the cell width.
FontMetrics fontOr1(Store &store, const Profile &profile, int number)
{
    if (const std::optional<FontMetrics> f = fontMetrics(store, profile, number); f && f->charWidth > 0 && f->charHeight > 0)
        return *f;
    if (const std::optional<FontMetrics> f = fontMetrics(store, profile, 1); f && f->charWidth > 0 && f->charHeight > 0)
        return *f;
    return FontMetrics{1, 12, 24, kFallbackWidth};
}

// A piece of the paper: its height, and how to draw it at a given top.
struct Piece {
    int height = 0;
    std::function<void(QPainter &, int top)> draw;
};

QFont cellFont(const FontMetrics &f)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    // Four fifths of the cell height, at least 6 pixels: a 24-dot cell gets a 19-pixel glyph.
    font.setPixelSize(std::max(6, f.charHeight * 4 / 5));
    return font;
}

// Each character in its cell, the line cut at the paper's width.
Piece textPiece(const QString &text, const FontMetrics &f, int printWidth)
{
    return {f.charHeight, [text, f, printWidth](QPainter &p, int top) {
                p.setFont(cellFont(f));
                p.setPen(Qt::black);
                // Characters past the paper's width are dropped; with 12-dot cells on 576 dots, 48
                // fit.
                const int fit = printWidth / f.charWidth;
                for (int i = 0; i < std::min<qsizetype>(text.size(), fit); ++i) {
                    const QChar c = text[i];
                    // A control character is not drawn but still takes its cell, so the characters
                    // after it keep their columns.
                    if (c.unicode() < 0x20)
                        continue;
                    p.drawText(QRect(kMargin + i * f.charWidth, top, f.charWidth, f.charHeight), Qt::AlignCenter, QString(c));
                }
            }};
}

Piece imagePiece(const QImage &image, int left)
{
    return {image.height(), [image, left](QPainter &p, int top) { p.drawImage(left, top, image); }};
}

QImage dotsToImage(const QByteArray &rows, int rowBytes, int printWidth)
{
    // Rows hold 8 dots per byte, lowest bit leftmost; a partial last row is ignored, and no whole
    // row gives a null image, which render turns into an empty piece.
    const int height = rowBytes > 0 ? int(rows.size() / rowBytes) : 0;
    const int width = std::min(rowBytes * 8, printWidth);
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((quint8(rows[qsizetype(y) * rowBytes + x / 8]) >> (x % 8)) & 1)
                image.setPixel(x, y, qRgb(0, 0, 0));
    if (height == 0)
        image = QImage();
    return image;
}

int alignedLeft(int width, int printWidth, int align)
{
    // Align 1 is left, 2 is right, anything else centres; a code wider than the paper starts at
    // the margin.
    switch (align) {
    case 1: return kMargin;
    case 2: return kMargin + std::max(0, printWidth - width);
    default: return kMargin + std::max(0, (printWidth - width) / 2);
    }
}

QList<Piece> barcodePieces(const TapeItem &item, const Layout &layout)
{
    QList<Piece> pieces;
    const std::optional<barcode::Drawing> drawing = barcode::Drawing::fromText(item.text);
    const std::optional<QImage> code = drawing ? barcode::render(item.data, *drawing) : std::nullopt;
    const QString hri = drawing ? barcode::humanReadable(item.data, drawing->symbology) : Cp1251ToString(item.data);
    const auto centredText = [&](const QString &text) {
        // Pads with spaces to centre on the receipt font's grid: 48 columns and 10 characters give
        // 19 spaces; longer text gets none and is cut by textPiece.
        const int w = layout.printWidth / layout.receiptFont.charWidth;
        return textPiece(QString((w - std::min<int>(w, int(text.size()))) / 2, QLatin1Char(' ')) + text, layout.receiptFont,
                         layout.printWidth);
    };
    // When the layout cannot be read or the code cannot be drawn, only the text is shown in
    // brackets (the raw data decoded from CP1251 if there is no layout).
    if (!code) {
        pieces << centredText(QStringLiteral("[%1]").arg(hri));
        return pieces;
    }
    pieces << Piece{kBarcodeGap, {}};
    // Position 2 or 3 puts the text above the code, 1 or 3 below it.
    if (drawing->hri == 2 || drawing->hri == 3)
        pieces << centredText(hri);
    pieces << imagePiece(code->convertToFormat(QImage::Format_RGB32), alignedLeft(code->width(), layout.printWidth, drawing->align));
    if (drawing->hri == 1 || drawing->hri == 3)
        pieces << centredText(hri);
    pieces << Piece{kBarcodeGap, {}};
    return pieces;
}

} // namespace

RenderedTape render(Store &store, const Profile &profile, const QList<TapeItem> &items)
{
    Layout layout;
    layout.receiptFont = fontOr1(store, profile, 1);
    layout.printWidth = layout.receiptFont.printWidth > 0 ? layout.receiptFont.printWidth : kFallbackWidth;

    // Each item's pieces first, so the paper's length is known before drawing.
    QList<QList<Piece>> itemPieces;
    for (const TapeItem &item : items) {
        QList<Piece> pieces;
        switch (item.kind) {
        case TapeKind::Text: pieces << textPiece(item.text, fontOr1(store, profile, item.font), layout.printWidth); break;
        // For a feed, item.font holds the number of lines (negative counts as none), each one
        // receipt-font line high.
        case TapeKind::Feed: pieces << Piece{std::max(0, item.font) * layout.receiptFont.charHeight, {}}; break;
        case TapeKind::Cut:
            // The cut line spans the whole image, margins included, through the middle of its
            // piece.
            pieces << Piece{kCutHeight, [w = layout.printWidth](QPainter &p, int top) {
                                QPen pen(Qt::gray, 2, Qt::DashLine);
                                p.setPen(pen);
                                p.drawLine(0, top + kCutHeight / 2, w + 2 * kMargin, top + kCutHeight / 2);
                            }};
            break;
        case TapeKind::Image: {
            // For an image, item.font holds the bytes per row.
            const QImage dots = dotsToImage(item.data, item.font, layout.printWidth);
            pieces << (dots.isNull() ? Piece{0, {}} : imagePiece(dots, kMargin));
            break;
        }
        case TapeKind::Barcode: pieces << barcodePieces(item, layout); break;
        }
        itemPieces << pieces;
    }
    int height = kMargin * 2;
    for (const QList<Piece> &pieces : itemPieces)
        for (const Piece &piece : pieces)
            height += piece.height;

    RenderedTape out;
    out.image = QImage(layout.printWidth + 2 * kMargin, height, QImage::Format_RGB32);
    out.image.fill(Qt::white);
    QPainter painter(&out.image);
    int top = kMargin;
    for (const QList<Piece> &pieces : itemPieces) {
        const int start = top;
        for (const Piece &piece : pieces) {
            if (piece.draw)
                piece.draw(painter, top);
            top += piece.height;
        }
        // An item's rectangle covers the full width from its first piece to the end of its last;
        // an item with no height gets an empty rectangle at its place.
        out.itemRects << QRect(0, start, out.image.width(), top - start);
    }
    return out;
}

} // namespace emu::tape
