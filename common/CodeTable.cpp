#include "common/CodeTable.h"

#include "common/LangUtils.h"

QString CodeToText(std::span<const TCodeText> Table, qint64 Code, const char *Other, TTextKind Kind)
{
    const char *text = Other;
    for (const TCodeText &row : Table)
        if (row.Code == Code) {
            text = row.Text;
            break;
        }
    return Kind == TTextKind::Translated ? DriverRes(text) : QString::fromUtf8(text);
}

QString BitLabel(const TBitText &Row) { return DriverRes(Row.Text); }

bool BitIsSet(quint32 Mask, const TBitText &Row)
{
    return Row.Bit >= 0 && Row.Bit < 32 && ((Mask >> Row.Bit) & 1u) != 0;
}
