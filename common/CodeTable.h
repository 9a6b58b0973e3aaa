#pragma once
// Code-to-text tables: a code (or a bit number) and the built-in text that names it.
// The texts are the Russian originals; a lookup returns them translated through the message
// catalogue, or as written for tables whose texts are fixed.

#include <QString>
#include <span>

struct TCodeText {
    qint64 Code;
    const char *Text;
};

struct TBitText {
    int Bit; // bit 0 is the least significant
    const char *Text;
};

enum class TTextKind { Translated, Fixed };

// The text of Code in Table, or Other when the table has no row for it.
QString CodeToText(std::span<const TCodeText> Table, qint64 Code, const char *Other,
                   TTextKind Kind = TTextKind::Translated);
// The (translated) label of a bit row.
QString BitLabel(const TBitText &Row);
// True when the bit of the row is set in Mask (Mask taken as an unsigned 32-bit pattern).
bool BitIsSet(quint32 Mask, const TBitText &Row);
