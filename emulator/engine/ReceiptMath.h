#pragma once
// The register's exact arithmetic.
//
// Amounts are Currency: a signed 64-bit count of ten-thousandths of a rouble, always kept on
// whole kopecks inside the register. Quantities are counted in millionths, percentages in
// hundredths of a percent. Every product and quotient is taken in 128 bits and rounded half
// away from zero, as the register's firmware rounds. A double is only ever read (a quantity or
// a percentage from the wire) and turned into one of these counts through its shortest decimal
// text, so 1.0005 is exactly 1.0005 and never 1.000499999.

#include <QString>
#include <optional>

namespace emu::money {

using Money = qint64;

constexpr Money kKopeck = 100;   // Currency units in a kopeck
constexpr Money kRouble = 10000; // Currency units in a rouble
// The register keeps amounts in five bytes of kopecks.
constexpr qint64 kMaxKopecks = (qint64(1) << 40) - 1;
constexpr Money kMaxAmount = kMaxKopecks * kKopeck; // 10995116277.75

constexpr qint64 kQuantityUnit = 1000000; // millionths in one unit of quantity
// Quantities with three decimals (grams of a kilogram) and with six ("exact" operations).
constexpr int kQuantityDecimals = 3;
constexpr int kExactQuantityDecimals = 6;
// The largest quantity: five bytes of the finest step.
constexpr qint64 kMaxQuantityCount = (qint64(1) << 40) - 1;

constexpr int kPercentUnit = 100;         // hundredths of a percent in one percent
constexpr int kMaxPercent = 100 * kPercentUnit;

// value / divisor, rounded half away from zero; divisor > 0.
qint64 divideRounded(qint64 value, qint64 divisor);

// Rounds a Currency value to whole kopecks, half away from zero.
Money roundToKopeck(Money value);

// A double as a count of 10^-decimals steps, rounded half away from zero at that decimal; none
// when the value is not finite or the count does not fit 64 bits.
std::optional<qint64> scaledCount(double value, int decimals);

// A quantity in millionths, read with `decimals` decimals (3 or 6): none when not finite, not
// above zero after rounding, or above the five-byte count of that step.
std::optional<qint64> quantityFromDouble(double value, int decimals);

// A percentage in hundredths of a percent from 0 to 100 %; none otherwise.
std::optional<int> percentFromDouble(double value);

// price × quantity (millionths), rounded to the kopeck; none when the result is above
// kMaxAmount. price >= 0, quantity >= 0.
std::optional<Money> extend(Money price, qint64 quantity);

// The part `hundredths` / 10000 of an amount, rounded to the kopeck.
Money percentOf(Money amount, int hundredths);

// The tax contained in an amount that includes it: amount × rate / (100 % + rate), with the
// rate in hundredths of a percent, rounded to the kopeck.
Money includedTax(Money amount, int rateHundredths);
// The tax contained in an amount at the rate numerator / denominator of the whole
// (20 / 120 for a rate of 20 %), rounded to the kopeck.
Money includedTax(Money amount, int numerator, int denominator);

// "1234.56", "-0.50": the amount with two decimals.
QString amountText(Money value);
// "1.000", "0.123456": the quantity with three decimals, or six where the finer ones are used.
QString quantityText(qint64 millionths);
// "20.00": hundredths of a percent as a percentage with two decimals.
QString percentText(int hundredths);

} // namespace emu::money
