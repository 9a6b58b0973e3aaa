/*
 * Parses integers and decimals by hand, without any locale. parseInteger handles the integer
 * grammar and range check for every integer entry point, and the throwing forms turn its false
 * into EConvertError. The float path turns a lone comma into a point, checks the grammar in
 * ParseDecimalC, and only then lets std::from_chars compute the value. Integer overflow is caught
 * while accumulating an unsigned 64-bit magnitude, before the sign and the caller's range are
 * applied.
 */
#include "common/StrictConvert.h"

#include "common/CommonTexts.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace {

int digitValue(char16_t c, int base)
{
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    // Letters count only in base 16: 'A' has value 10, which is not below 10, so decimal text with
    // letters fails.
    return d < base ? d : -1;
}

bool parseInteger(const QString &text, qint64 minValue, qint64 maxValue, qint64 *value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only spaces may lead, not tabs. Nothing may trail, because every later character must be a
    // digit.
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    // A prefix is accepted after the sign, so "-$10" is -16.
    if (i < n && (text.at(i) == QLatin1Char('$') || text.at(i) == QLatin1Char('x') || text.at(i) == QLatin1Char('X'))) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0')
               && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Fails when no digits follow, so "", "   ", "-" and "$" are all rejected.
    if (i >= n)
        return false;
    quint64 magnitude = 0;
    constexpr quint64 kMax = std::numeric_limits<quint64>::max();
    for (; i < n; ++i) {
        const int d = digitValue(text.at(i).unicode(), base);
        if (d < 0)
            return false;
        // Checks before multiplying that magnitude*base+d fits in 64 bits, so twenty decimal 9s
        // fail here instead of wrapping.
        if (magnitude > (kMax - static_cast<quint64>(d)) / static_cast<quint64>(base))
            return false;
        magnitude = magnitude * static_cast<quint64>(base) + static_cast<quint64>(d);
    }
    qint64 v = 0;
    if (negative) {
        // The negative limit is one larger than the positive one, so 9223372036854775808 passes
        // only with '-'. Negating it as a qint64 would overflow, hence the separate case.
        constexpr quint64 kMinMagnitude = static_cast<quint64>(std::numeric_limits<qint64>::max()) + 1;
        if (magnitude > kMinMagnitude)
            return false;
        v = magnitude == kMinMagnitude ? std::numeric_limits<qint64>::min() : -static_cast<qint64>(magnitude);
    } else {
        if (magnitude > static_cast<quint64>(std::numeric_limits<qint64>::max()))
            return false;
        v = static_cast<qint64>(magnitude);
    }
    // The range is checked on the signed value, so "$FFFFFFFF" is 4294967295 and fails a 32-bit
    // signed range instead of becoming -1.
    if (v < minValue || v > maxValue)
        return false;
    *value = v;
    return true;
}

[[noreturn]] void raiseInteger(const QString &text)
{
    throw EConvertError(CommonText(CommonTexts::InvalidInteger).arg(text));
}

[[noreturn]] void raiseFloat(const QString &text)
{
    throw EConvertError(CommonText(CommonTexts::InvalidFloat).arg(text));
}

bool isDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool TryStrToIntRangeStrict(const QString &Text, qint64 MinValue, qint64 MaxValue, qint64 *Value)
{
    return parseInteger(Text, MinValue, MaxValue, Value);
}

qint64 StrToIntRangeStrict(const QString &Text, qint64 MinValue, qint64 MaxValue)
{
    qint64 v = 0;
    if (!parseInteger(Text, MinValue, MaxValue, &v))
        raiseInteger(Text);
    return v;
}

qint32 StrToInt32Strict(const QString &Text)
{
    return static_cast<qint32>(StrToIntRangeStrict(Text, std::numeric_limits<qint32>::min(),
                                                   std::numeric_limits<qint32>::max()));
}

quint32 StrToUInt32Strict(const QString &Text)
{
    // The range 0..4294967295 fits in qint64, so the cast keeps the value unchanged.
    return static_cast<quint32>(StrToIntRangeStrict(Text, 0, std::numeric_limits<quint32>::max()));
}

qint64 StrToInt64Strict(const QString &Text)
{
    return StrToIntRangeStrict(Text, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

int StrToPortStrict(const QString &Text)
{
    return static_cast<int>(StrToIntRangeStrict(Text, 1, 65535));
}

bool TryStrToInt32Strict(const QString &Text, qint32 *Value)
{
    qint64 v = 0;
    // *Value is written only after the range check passes, so on failure it keeps its old value.
    if (!parseInteger(Text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), &v))
        return false;
    *Value = static_cast<qint32>(v);
    return true;
}

bool TryStrToInt64Strict(const QString &Text, qint64 *Value)
{
    return parseInteger(Text, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), Value);
}

bool ParseDecimalC(QStringView Text, double *Value)
{
    // Check the grammar first, so from_chars never sees "inf", "nan" or hexadecimal forms.
    const qsizetype n = Text.size();
    qsizetype i = 0;
    if (i < n && (Text[i] == QLatin1Char('+') || Text[i] == QLatin1Char('-')))
        ++i;
    int mantissaDigits = 0;
    qsizetype integerDigits = 0;     // digits before the separator
    qsizetype firstNonZero = -1;     // index of the first non-zero mantissa digit
    // firstNonZero counts mantissa digits, not text positions: for "0.05" it is 2, and
    // integerDigits is 1.
    while (i < n && isDigit(Text[i].unicode())) {
        if (firstNonZero < 0 && Text[i] != QLatin1Char('0'))
            firstNonZero = mantissaDigits;
        ++i;
        ++mantissaDigits;
        ++integerDigits;
    }
    if (i < n && Text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isDigit(Text[i].unicode())) {
            if (firstNonZero < 0 && Text[i] != QLatin1Char('0'))
                firstNonZero = mantissaDigits;
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    qint64 exponent = 0;
    if (i < n && (Text[i] == QLatin1Char('e') || Text[i] == QLatin1Char('E'))) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (Text[i] == QLatin1Char('+') || Text[i] == QLatin1Char('-'))) {
            negativeExponent = Text[i] == QLatin1Char('-');
            ++i;
        }
        int exponentDigits = 0;
        while (i < n && isDigit(Text[i].unicode())) {
            // Digits past the cap are still consumed but no longer added, so the exponent stays
            // below about ten million instead of overflowing; that is still far outside the double
            // range.
            if (exponent < 1000000)
                exponent = exponent * 10 + (Text[i].unicode() - '0');
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
        if (negativeExponent)
            exponent = -exponent;
    }
    // Any leftover character, such as a blank, a second '.' or a trailing letter, makes the text
    // fail.
    if (i != n)
        return false;

    // The text is pure ASCII now. from_chars does not accept a leading '+'.
    std::string ascii;
    ascii.reserve(static_cast<size_t>(n));
    // Text is non-empty here because a mantissa digit was found, so Text[0] exists.
    for (qsizetype k = (Text[0] == QLatin1Char('+') ? 1 : 0); k < n; ++k)
        ascii.push_back(static_cast<char>(Text[k].unicode()));
    double v = 0;
    const auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // The decimal exponent of the leading digit tells overflow from underflow.
        const qint64 leading = (integerDigits - firstNonZero - 1) + exponent;
        if (firstNonZero >= 0 && leading >= 0)
            return false; // overflow
        v = 0;            // underflow: too small to represent
    } else if (ec != std::errc() || ptr != ascii.data() + ascii.size()) {
        return false;
    }
    if (!std::isfinite(v))
        return false;
    *Value = v;
    return true;
}

bool TryStrToFloatStrict(const QString &Text, double *Value)
{
    // trimmed removes all whitespace at both ends, unlike the integer parser, which allows only
    // leading spaces.
    QString t = Text.trimmed();
    // A comma is accepted only as the sole separator: "1,5" becomes 1.5, while "1,000.5" and
    // "1,2,3" fail.
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        if (t.indexOf(QLatin1Char('.')) >= 0 || t.indexOf(QLatin1Char(','), comma + 1) >= 0)
            return false;
        t[comma] = QLatin1Char('.');
    }
    return ParseDecimalC(t, Value);
}

double StrToFloatStrict(const QString &Text)
{
    double v = 0;
    if (!TryStrToFloatStrict(Text, &v))
        raiseFloat(Text);
    return v;
}
