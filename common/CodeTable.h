#pragma once
// Code-to-text tables: a code (or a bit number) and the built-in text that names it.
// The texts are the Russian originals; a lookup returns them translated through the message
// catalogue of the unit that holds the table (the driver's own, DriverRes, unless a translator
// is given: the bench's tables are looked up with GetRes), or as written for tables whose texts
// are fixed.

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

// Looks a built-in text up in one catalogue.
using TTranslator = QString (*)(const char *);

// The text of Code in Table, or Other when the table has no row for it.
QString CodeToText(std::span<const TCodeText> Table, qint64 Code, const char *Other,
                   TTextKind Kind = TTextKind::Translated);
QString CodeToText(std::span<const TCodeText> Table, qint64 Code, const char *Other, TTranslator Translate);
// The (translated) label of a bit row.
QString BitLabel(const TBitText &Row);
QString BitLabel(const TBitText &Row, TTranslator Translate);
// True when the bit of the row is set in Mask (Mask taken as an unsigned 32-bit pattern).
bool BitIsSet(quint32 Mask, const TBitText &Row);
