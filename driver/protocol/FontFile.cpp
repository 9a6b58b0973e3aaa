/*
 * Checks and builds user font files. parseFontFile validates each header field and the exact total
 * size before it fills the FontFile, so on any problem *font is left untouched. makeFontFile
 * writes the same header and fits the glyph bytes to the size that header promises.
 */
#include "driver/protocol/FontFile.h"

namespace zelmar::fonts {

namespace {
const char kSignature[] = "SPF1";
constexpr int kMaxChars = 256;

// Each row is rounded up to whole bytes: width 12 and height 16 give 2 * 16 = 32 bytes per
// character.
int bytesPerChar(int width, int height) { return (width + 7) / 8 * height; }
} // namespace

FontProblem parseFontFile(const QByteArray &data, FontFile *font)
{
    if (data.size() < kHeaderSize)
        return FontProblem::TooShort;
    if (!data.startsWith(kSignature))
        return FontProblem::Signature;
    const auto byteAt = [&](int i) { return int(quint8(data[i])); };
    const int width = byteAt(4), height = byteAt(5), first = byteAt(6), count = byteAt(8) | (byteAt(9) << 8);
    if (width < 1 || width > kMaxCharWidth)
        return FontProblem::Width;
    if (height < 1 || height > kMaxCharHeight)
        return FontProblem::Height;
    if (byteAt(7) != 0)
        return FontProblem::Reserved;
    // Keeping first + count at or below 256 keeps every character code within one byte: first 32
    // allows at most 224 characters.
    if (count < 1 || count > kMaxChars || first + count > kMaxChars)
        return FontProblem::Count;
    if (data.size() != kHeaderSize + qsizetype(count) * bytesPerChar(width, height))
        return FontProblem::Size;
    font->charWidth = width;
    font->charHeight = height;
    font->firstChar = first;
    font->charCount = count;
    font->glyphs = data.mid(kHeaderSize);
    return FontProblem::None;
}

QByteArray makeFontFile(const FontFile &font)
{
    QByteArray data(kSignature);
    data.append(char(font.charWidth));
    data.append(char(font.charHeight));
    data.append(char(font.firstChar));
    data.append('\0');
    data.append(char(font.charCount & 0xFF));
    data.append(char((font.charCount >> 8) & 0xFF));
    QByteArray glyphs = font.glyphs;
    // Short glyph data is padded with zero bytes and extra data is cut, so the length always
    // matches charCount times the per-character size.
    glyphs.resize(qsizetype(font.charCount) * bytesPerChar(font.charWidth, font.charHeight), '\0');
    return data + glyphs;
}

} // namespace zelmar::fonts
