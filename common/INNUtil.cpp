/*
 * Computes and checks INN check digits by the weighted-sum rule. INNCheckDigit reads digits
 * through DigitAt, and IsValidINN compares each result with the digit in the text.
 */
#include "common/INNUtil.h"

#include "common/Errors.h"
#include "common/StrictConvert.h"

#include <iterator>

namespace {

constexpr int kWeights[] = {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
constexpr int kWeightCount = int(std::size(kWeights));

int DigitAt(const QString &Text, int Index)
{
    const QChar ch = Text.at(Index);
    if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
        return StrToInt32Strict(QString(ch)); // raises the conversion error for the character
    return ch.unicode() - '0';
}

} // namespace

int INNCheckDigit(const QString &Digits, int Position)
{
    if (Position < 10 || Position > 12 || Digits.size() < Position - 1)
        throw EError(QStringLiteral("INNCheckDigit: position %1 of a %2-character text").arg(Position).arg(Digits.size()));
    const int used = Position - 1;
    // Aligns the weights so the last used digit gets 8. Position 10 uses 9 digits, starting at
    // weight 2.
    const int firstWeight = kWeightCount - used;
    int sum = 0;
    for (int i = 0; i < used; ++i)
        sum += DigitAt(Digits, i) * kWeights[firstWeight + i];
    // A remainder of 10 becomes check digit 0.
    return sum % 11 % 10;
}

bool IsValidINN(const QString &Text)
{
    switch (Text.size()) {
    case 10:
        return INNCheckDigit(Text, 10) == DigitAt(Text, 9);
    case 12:
        // The 12th digit is checked only when the 11th matches, so a wrong 11th digit returns
        // false before the last character is read.
        return INNCheckDigit(Text, 11) == DigitAt(Text, 10) && INNCheckDigit(Text, 12) == DigitAt(Text, 11);
    default:
        return false;
    }
}
