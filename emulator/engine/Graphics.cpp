/*
 * Keeps graphics dot lines in the `graphics` table, keyed by buffer and line number. load
 * validates and writes rows, and rows reads a range back padded to one width. scale and swapBits
 * work only on byte arrays. The line limit comes from a store key, then the profile's
 * printer.graphicsLines, then 1200. The row limit is font 1's print width divided by 8, or 576
 * dots when that is missing.
 */
#include "emulator/engine/Graphics.h"

#include "emulator/engine/Fonts.h"
#include "emulator/engine/Profile.h"
#include "emulator/store/Store.h"

#include <QJsonObject>
#include <algorithm>

namespace emu::graphics {

namespace {
constexpr int kDefaultLines = 1200;
constexpr int kFallbackPrintWidth = 576;

bool dot(const QByteArray &rows, int rowBytes, int x, int y)
{
    // Reads bit x%8 of byte x/8 in row y, with the leftmost dot in bit 0.
    return (quint8(rows[y * rowBytes + x / 8]) >> (x % 8)) & 1;
}
} // namespace

int lineCount(Store &store, const Profile &profile)
{
    const int model = profile.raw.value(QStringLiteral("printer")).toObject().value(QStringLiteral("graphicsLines")).toInt(kDefaultLines);
    // A stored value takes precedence over the model's value, which takes precedence over 1200.
    return int(store.intValue(QStringLiteral("printer.graphicsLines"), model));
}

int maxRowBytes(Store &store, const Profile &profile)
{
    const std::optional<FontMetrics> font = fontMetrics(store, profile, 1);
    // Example: 576 dots / 8 = 72 bytes. A print width of 0 or less falls back to 576.
    return (font && font->printWidth > 0 ? font->printWidth : kFallbackPrintWidth) / 8;
}

int load(Store &store, const Profile &profile, Buffer buffer, int first, const QByteArray &data, int rowBytes, int rows)
{
    constexpr int kBadParameter = 0x33;
    if (rowBytes < 1 || rowBytes > maxRowBytes(store, profile) || rows < 1)
        return kBadParameter;
    // The sum is taken in 64 bits so it cannot overflow. With 1200 lines, first 1199 and rows 2
    // give 1201, which is rejected before anything is written.
    if (first < 0 || qint64(first) + rows > lineCount(store, profile))
        return kBadParameter;
    Statement &put = store.statement("INSERT OR REPLACE INTO graphics(buffer, line, data) VALUES(?, ?, ?)");
    for (int r = 0; r < rows; ++r) {
        // mid returns a short or empty array once data runs out. The padding makes each stored row
        // exactly rowBytes long: with 50 bytes, rowBytes 40 and rows 2, the second row is 10 bytes
        // plus 30 zeros.
        QByteArray row = data.mid(qsizetype(r) * rowBytes, rowBytes);
        row.append(rowBytes - row.size(), '\0');
        // The statement is cached and reused, so it is reset before each rebind.
        put.reset().bind(1, int(buffer)).bind(2, first + r).bind(3, row).exec();
    }
    return 0;
}

std::optional<QByteArray> rows(Store &store, const Profile &profile, Buffer buffer, int first, int last, int *rowBytes)
{
    if (first < 0 || last < first || last >= lineCount(store, profile))
        return std::nullopt;
    // One slot per requested line; a line never loaded stays empty and is output as zeros.
    std::vector<QByteArray> loaded(size_t(last - first + 1));
    Statement &get = store.statement("SELECT line, data FROM graphics WHERE buffer = ? AND line BETWEEN ? AND ?");
    get.bind(1, int(buffer)).bind(2, first).bind(3, last);
    int width = 0;
    while (get.step()) {
        QByteArray row = get.column(1).toByteArray();
        // The width is the longest row stored in the range, so shorter rows are padded and none is
        // cut.
        width = std::max(width, int(row.size()));
        loaded[size_t(get.column(0).toInt() - first)] = std::move(row);
    }
    if (width == 0)
        width = buffer == Buffer::Wide ? kWideRowBytes : kExtendedRowBytes;
    QByteArray out;
    for (QByteArray &row : loaded)
        out += row.leftJustified(width, '\0', true);
    *rowBytes = width;
    return out;
}

QByteArray scale(const QByteArray &rows, int rowBytes, int vertical, int horizontal, int maxRowBytes, int *scaledRowBytes)
{
    const int height = rowBytes > 0 ? int(rows.size() / rowBytes) : 0;
    // The width in dots is capped at maxRowBytes*8. With rowBytes 40, horizontal 2 and a limit of
    // 72 bytes, min(640, 576) gives 576 dots and 72 bytes; each output dot x copies source dot
    // x/horizontal.
    const int width = std::min(rowBytes * 8 * horizontal, maxRowBytes * 8);
    const int outBytes = (width + 7) / 8;
    QByteArray out(qsizetype(outBytes) * height * vertical, '\0');
    for (int y = 0; y < height; ++y) {
        QByteArray row(outBytes, '\0');
        for (int x = 0; x < width; ++x)
            if (dot(rows, rowBytes, x / horizontal, y))
                row[x / 8] = char(quint8(row[x / 8]) | (1u << (x % 8)));
        // Each scaled source row is written `vertical` times in a row.
        for (int v = 0; v < vertical; ++v)
            out.replace(qsizetype(y * vertical + v) * outBytes, outBytes, row);
    }
    *scaledRowBytes = outBytes;
    return out;
}

QByteArray swapBits(const QByteArray &bytes)
{
    QByteArray out = bytes;
    for (char &c : out) {
        quint8 b = quint8(c), r = 0;
        // Bit i moves to bit 7-i, so 0x01 becomes 0x80 and 0x03 becomes 0xC0.
        for (int i = 0; i < 8; ++i)
            r = quint8(r | (((b >> i) & 1) << (7 - i)));
        c = char(r);
    }
    return out;
}

} // namespace emu::graphics
