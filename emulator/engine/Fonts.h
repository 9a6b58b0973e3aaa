#pragma once
// The printer's fonts: the "fonts" section of the model profile, one entry per font number
// (1..FontCount) with the character cell and the printable width in dots.
//
// For tests, the state may override one font's widths under "font.<n>.charWidth" and
// "font.<n>.printWidth" (a register with odd metrics, without a profile of its own).

#include <QByteArray>
#include <optional>

namespace emu {
class Store;
struct Profile;

struct FontMetrics {
    int number = 0;
    int charWidth = 0;  // dots per character
    int charHeight = 0; // dots per line
    int printWidth = 0; // printable dots per line
};

// The user font: a font file loaded into the register (font number 9), kept until reset.
// Its metrics are the file's character cell on the printer's width.
std::optional<QByteArray> userFontFile(Store &store);
void setUserFontFile(Store &store, const QByteArray &file);
void resetUserFont(Store &store);

// Number of fonts the model has.
int fontCount(const Profile &profile);
// The font's metrics, or nothing when the model has no such font.
std::optional<FontMetrics> fontMetrics(Store &store, const Profile &profile, int font);
// Characters on one printed line: printWidth div charWidth; 40 when that gives less than 1
// (a character width of 0, or a character wider than the line).
int charsPerLine(const FontMetrics &font);

} // namespace emu
