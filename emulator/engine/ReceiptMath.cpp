/*
 * Turns doubles from the wire into exact integer counts and does the register's money arithmetic
 * on those counts. Every rounded product or quotient goes through divideRoundedWide on 128-bit
 * values, so a product such as price × quantity cannot overflow before it is divided back down.
 * Results come back as whole kopecks scaled to Currency. scaledCount is the single entry point for
 * doubles, and withDecimals prints the integer counts as text.
 */
#include "emulator/engine/ReceiptMath.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace emu::money {

namespace {

__extension__ typedef __int128 Wide;

constexpr Wide kWideMax64 = std::numeric_limits<qint64>::max();

Wide divideRoundedWide(Wide value, Wide divisor)
{
    // Half away from zero: a remainder of at least half the divisor rounds the magnitude up.
    const Wide magnitude = value < 0 ? -value : value;
    // Example: -7 / 2 gives magnitude 7, quotient 3 and remainder 1; since 2 × 1 >= 2 the
    // magnitude becomes 4 and the result -4. The divisor must be positive.
    const Wide quotient = magnitude / divisor + (2 * (magnitude % divisor) >= divisor ? 1 : 0);
    return value < 0 ? -quotient : quotient;
}

Wide pow10(int n)
{
    Wide p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

QString withDecimals(qint64 value, qint64 unit, int decimals)
{
    const bool negative = value < 0;
    // The magnitude is taken in unsigned arithmetic, so the most negative qint64 still has one.
    // Example: -50 with unit 100 and 2 decimals gives whole 0, fraction 50 and the text "-0.50".
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    const quint64 whole = magnitude / quint64(unit);
    const quint64 fraction = magnitude % quint64(unit);
    QString text = QString::number(whole);
    if (decimals > 0)
        text += QLatin1Char('.') + QString::number(fraction).rightJustified(decimals, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + text : text;
}

} // namespace

qint64 divideRounded(qint64 value, qint64 divisor) { return qint64(divideRoundedWide(value, divisor)); }

// Example: 12350 (1.2350 roubles) is 123.5 kopecks, rounded to 124, which gives 12400.
Money roundToKopeck(Money value) { return divideRounded(value, kKopeck) * kKopeck; }

std::optional<qint64> scaledCount(double value, int decimals)
{
    if (!std::isfinite(value) || decimals < 0 || decimals > 18)
        return std::nullopt;
    // The shortest decimal text that reads back as the same double.
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    if (ec != std::errc())
        return std::nullopt;
    const char *p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    Wide digits = 0;
    int digitCount = 0;
    int exponent = 0;
    bool afterPoint = false;
    for (; p != end && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        // At most 30 digits are kept, so digits stays below 10^30, well inside 128 bits; fraction
        // digits after that are dropped.
        if (digitCount < 30) {
            digits = digits * 10 + (*p - '0');
            ++digitCount;
            if (afterPoint)
                --exponent;
        } else if (!afterPoint) {
            ++exponent; // digits beyond what we keep are zeros of a huge value
        }
    }
    if (p != end) {
        int e = 0;
        const auto r = std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, e);
        if (r.ec != std::errc())
            return std::nullopt;
        exponent += e;
    }
    // value = digits × 10^exponent; the count is value × 10^decimals.
    const int shift = exponent + decimals;
    Wide count = 0;
    if (shift >= 0) {
        // 10^38 is the largest power of ten the signed 128-bit type holds, so a larger shift of
        // non-zero digits cannot fit 64 bits.
        if (shift > 38)
            return digits == 0 ? std::optional<qint64>(0) : std::nullopt;
        const Wide factor = pow10(shift);
        if (digits != 0 && digits > kWideMax64 / factor)
            return std::nullopt;
        count = digits * factor;
    } else {
        count = -shift > 38 ? 0 : divideRoundedWide(digits, pow10(-shift));
    }
    if (count > kWideMax64)
        return std::nullopt;
    return qint64(negative ? -count : count);
}

std::optional<qint64> quantityFromDouble(double value, int decimals)
{
    const std::optional<qint64> steps = scaledCount(value, decimals);
    if (!steps || *steps <= 0 || *steps > kMaxQuantityCount)
        return std::nullopt;
    qint64 perStep = 1;
    // Scales one step to millionths. With 3 decimals each step is 1000, so 1.5 becomes 1500 steps
    // and 1500000 millionths.
    for (int i = decimals; i < 6; ++i)
        perStep *= 10;
    return *steps * perStep;
}

std::optional<int> percentFromDouble(double value)
{
    const std::optional<qint64> hundredths = scaledCount(value, 2);
    if (!hundredths || *hundredths < 0 || *hundredths > kMaxPercent)
        return std::nullopt;
    return int(*hundredths);
}

std::optional<Money> extend(Money price, qint64 quantity)
{
    // price in ten-thousandths × quantity in millionths: kopecks are 100 × 10^6 of that product.
    const Wide product = Wide(price) * Wide(quantity);
    // Example: 123.45 roubles (1234500) × 1.5 (1500000) = 1851750000000. Divided by 10^8 that is
    // 18517.5 kopecks, rounded to 18518, so the result is 185.18 roubles.
    const Wide kopecks = divideRoundedWide(product, Wide(kKopeck) * kQuantityUnit);
    if (kopecks > kMaxKopecks || kopecks < -kMaxKopecks)
        return std::nullopt;
    return Money(kopecks) * kKopeck;
}

Money percentOf(Money amount, int hundredths)
{
    // Example: 1 rouble (10000) at 1000 hundredths (10 %) gives 10000 × 1000 / 1000000 = 10
    // kopecks.
    const Wide kopecks = divideRoundedWide(Wide(amount) * hundredths, Wide(kKopeck) * kMaxPercent);
    return Money(kopecks) * kKopeck;
}

Money includedTax(Money amount, int rateHundredths)
{
    // The share is rate / (10000 + rate). A rate of 2000 gives 2000 / 12000, so 120 roubles
    // contain 20 roubles of tax.
    return includedTax(amount, rateHundredths, kMaxPercent + rateHundredths);
}

Money includedTax(Money amount, int numerator, int denominator)
{
    // A zero or negative numerator or denominator gives no tax rather than an error.
    if (denominator <= 0 || numerator <= 0)
        return 0;
    const Wide kopecks = divideRoundedWide(Wide(amount) * numerator, Wide(kKopeck) * denominator);
    return Money(kopecks) * kKopeck;
}

QString amountText(Money value) { return withDecimals(roundToKopeck(value) / kKopeck, 100, 2); }

QString quantityText(qint64 millionths)
{
    // Quantities on a whole thousandth print with three decimals: 1500000 gives "1.500", while
    // 123456 gives "0.123456".
    if (millionths % 1000 == 0)
        return withDecimals(millionths / 1000, 1000, 3);
    return withDecimals(millionths, kQuantityUnit, 6);
}

QString percentText(int hundredths) { return withDecimals(hundredths, kPercentUnit, 2); }

} // namespace emu::money
