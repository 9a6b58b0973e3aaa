/*
 * Looks a code up in a table by linear scan, the first matching row winning, and passes the found
 * text or the fallback through a translator; TTextKind picks DriverRes or a plain UTF-8
 * conversion.
 */
#include "common/CodeTable.h"

#include "common/LangUtils.h"

namespace {
const char *SourceText(std::span<const TCodeText> Table, qint64 Code, const char *Other)
{
    for (const TCodeText &row : Table)
        if (row.Code == Code)
            return row.Text;
    return Other;
}

QString AsWritten(const char *Text) { return QString::fromUtf8(Text); }
} // namespace

QString CodeToText(std::span<const TCodeText> Table, qint64 Code, const char *Other, TTextKind Kind)
{
    return CodeToText(Table, Code, Other, Kind == TTextKind::Translated ? DriverRes : AsWritten);
}

QString CodeToText(std::span<const TCodeText> Table, qint64 Code, const char *Other, TTranslator Translate)
{
    return Translate(SourceText(Table, Code, Other));
}

QString BitLabel(const TBitText &Row) { return BitLabel(Row, DriverRes); }

QString BitLabel(const TBitText &Row, TTranslator Translate) { return Translate(Row.Text); }

bool BitIsSet(quint32 Mask, const TBitText &Row)
{
    // The range check keeps the shift under 32, where a wider one would be undefined; such rows
    // read as unset.
    return Row.Bit >= 0 && Row.Bit < 32 && ((Mask >> Row.Bit) & 1u) != 0;
}
