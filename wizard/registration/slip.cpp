/*
 * Formats text into fixed-width lines kept in a list: plain text is cut into chunks, centred text
 * is indented, and pairs are spread across the width or aligned at a name column.
 */
#include "wizard/registration/slip.h"

#include <algorithm>

namespace wizard {

void TSlip::AddStr(const QString &Text, bool Centered)
{
    if (Centered) {
        // Width 10 with text "abc" gives (10 - 3) / 2 = 3 blanks; longer text gets none and is not
        // cut.
        const qsizetype indent = std::max<qsizetype>(0, (FWidth - Text.size()) / 2);
        FLines << QString(indent, QLatin1Char(' ')) + Text;
        return;
    }
    if (FWidth < 1) {
        if (!Text.isEmpty())
            FLines << Text;
        return;
    }
    for (qsizetype start = 0; start < Text.size(); start += FWidth)
        FLines << Text.mid(start, FWidth);
}

void TSlip::AddPair(const QString &Name, const QString &Value)
{
    if (!FRightAligned) {
        AddPair2(Name, Value);
        return;
    }
    // Width 20 with a 5-character name and a 4-character value gives 11 blanks.
    const qsizetype blanks = std::max<qsizetype>(1, FWidth - Name.size() - Value.size());
    AddStr(Name + QString(blanks, QLatin1Char(' ')) + Value);
}

void TSlip::AddPair2(const QString &Name, const QString &Value)
{
    const qsizetype blanks = std::max<qsizetype>(0, FWidth2 - Name.size());
    FLines << Name + QString(blanks, QLatin1Char(' ')) + QStringLiteral(": ") + Value;
}

} // namespace wizard
