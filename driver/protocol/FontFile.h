#pragma once
// The user font file (.spf) that LoadFont reads and the register keeps as its font 9.
//
//     offset  size  what
//     0       4     "SPF1"
//     4       1     character width in dots, 1..32
//     5       1     character height in dots, 1..48
//     6       1     the code (code page 1251) of the first character
//     7       1     0 (reserved)
//     8       2     number of characters, 1..256, little-endian; first + number <= 256
//     10      ...   the characters' pictures one after another: per character, its rows from the
//                   top, each row (width + 7) / 8 bytes, the leftmost dot in bit 7 of the first
//                   byte; nothing after the last character
//
// The register is sent the file's bytes as they are; both sides check them with parseFontFile.

#include <QByteArray>

namespace zelmar::fonts {

inline constexpr int kUserFont = 9;
inline constexpr int kMaxCharWidth = 32;
inline constexpr int kMaxCharHeight = 48;
inline constexpr int kHeaderSize = 10;

enum class FontProblem { None, TooShort, Signature, Width, Height, Reserved, Count, Size };

struct FontFile {
    int charWidth = 0;
    int charHeight = 0;
    int firstChar = 0;
    int charCount = 0;
    QByteArray glyphs;
};

// The font, or the first problem of the file.
FontProblem parseFontFile(const QByteArray &data, FontFile *font);
// A font file (for tests and for making fonts).
QByteArray makeFontFile(const FontFile &font);

} // namespace zelmar::fonts
