// The register's exact arithmetic: reading quantities, extending, taxes and percentages,
// always rounded half away from zero on the kopeck.
#include "emulator/engine/ReceiptMath.h"

#include <gtest/gtest.h>
#include <limits>

namespace money = emu::money;

namespace {

// Converts roubles to the amount scale in ten-thousandths of a rouble, rounding half away from
// zero: rub(33.33) is 333299.99… + 0.5, truncated to 333300, and rub(-0.5) is -5000.5, truncated
// toward zero to -5000.
constexpr qint64 rub(double roubles) { return qint64(roubles * 10000 + (roubles < 0 ? -0.5 : 0.5)); }

// The quantity is rounded to the step given by decimals and returned in millionths. Zero, negative
// and non-finite values are refused. The count of steps must fit in five bytes: at 3 decimals,
// 1099511627775 thousandths passes and one more fails, and the same limit holds for millionths at
// 6 decimals.
TEST(ReceiptMath, QuantitiesAreReadAsTheirDecimalText)
{
    const struct {
        double value;
        int decimals;
        std::optional<qint64> millionths;
    } cases[] = {
        {1.0, 3, 1000000},
        {1.0005, 3, 1001000},  // half a step rounds up, though the double is 1.000499999...
        {2.675, 3, 2675000},
        {0.0005, 3, 1000},
        {0.0004, 3, std::nullopt}, // rounds to nothing
        {1.0000005, 6, 1000001},
        {0.123456, 6, 123456},
        {1099511627.775, 3, qint64(1099511627775) * 1000},
        {1099511627.776, 3, std::nullopt}, // above five bytes of grams
        {1099511.627776, 6, std::nullopt},
        {-1.0, 3, std::nullopt},
        {0.0, 3, std::nullopt},
        {std::numeric_limits<double>::infinity(), 3, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), 3, std::nullopt},
        {1e300, 6, std::nullopt},
    };
    // Each failure prints the value and its decimals, so the failing row can be found.
    for (const auto &c : cases)
        EXPECT_EQ(money::quantityFromDouble(c.value, c.decimals), c.millionths) << c.value << " at " << c.decimals;
}

// Percentages become hundredths of a percent, from 0 to 100 inclusive: 12.345 rounds half up to
// 1235, while 100.01, negatives and NaN are refused.
TEST(ReceiptMath, PercentagesInHundredths)
{
    EXPECT_EQ(money::percentFromDouble(10.0), 1000);
    EXPECT_EQ(money::percentFromDouble(12.345), 1235);
    EXPECT_EQ(money::percentFromDouble(0.0), 0);
    EXPECT_EQ(money::percentFromDouble(100.0), 10000);
    EXPECT_EQ(money::percentFromDouble(100.01), std::nullopt);
    EXPECT_EQ(money::percentFromDouble(-0.01), std::nullopt);
    EXPECT_EQ(money::percentFromDouble(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

// extend multiplies a price by a quantity in millionths and rounds to the kopeck: 1.15 × 0.333 =
// 0.38295 becomes 0.38. A result above 1099511627775 kopecks, or a product that would overflow 64
// bits, gives nullopt.
TEST(ReceiptMath, ExtendingRoundsToTheKopeckHalfAwayFromZero)
{
    const struct {
        qint64 price;
        qint64 quantity; // millionths
        std::optional<qint64> amount;
    } cases[] = {
        {rub(100), 2000000, rub(200)},
        {rub(33.33), 3000000, rub(99.99)},
        {rub(1.15), 333000, rub(0.38)},    // 0.38295
        {rub(9.99), 1005000, rub(10.04)},  // 10.03995
        {rub(0.01), 500000, rub(0.01)},    // 0.005, half up
        {rub(0.01), 499999, 0},            // 0.00499999
        {rub(0.01), 1000, 0},              // the test receipt's minimal sale: 0.00001
        {rub(10995116277.75), 1000000, rub(10995116277.75)},
        {rub(10995116277.75), 2000000, std::nullopt}, // beyond five bytes of kopecks
        {rub(10995116277.75), qint64(1099511627775) * 1000, std::nullopt}, // far beyond 64 bits
    };
    // The message shows both operands of the failing row.
    for (const auto &c : cases)
        EXPECT_EQ(money::extend(c.price, c.quantity), c.amount) << c.price << " x " << c.quantity;
}

// With a rate in hundredths of a percent, includedTax is amount × rate / (10000 + rate): 200 ×
// 2000 / 12000 = 33.333 → 33.33. The three-argument form takes the numerator and denominator
// directly. percentOf is amount × rate / 10000, so 0.05 × 1000 / 10000 = 0.005 rounds up to 0.01.
TEST(ReceiptMath, IncludedTaxAndPercentOf)
{
    EXPECT_EQ(money::includedTax(rub(200), 2000), rub(33.33));   // 33.333
    EXPECT_EQ(money::includedTax(rub(99.99), 1000), rub(9.09));  // 9.09
    EXPECT_EQ(money::includedTax(rub(10.42), 2000), rub(1.74));  // 1.7366
    EXPECT_EQ(money::includedTax(rub(0.03), 2000), rub(0.01));   // 0.005 exactly, half up
    EXPECT_EQ(money::includedTax(rub(-0.03), 2000), rub(-0.01)); // and away from zero below it
    EXPECT_EQ(money::includedTax(rub(120), 20, 120), rub(20));
    EXPECT_EQ(money::includedTax(rub(100), 0), 0);
    EXPECT_EQ(money::percentOf(rub(200), 1000), rub(20));
    EXPECT_EQ(money::percentOf(rub(0.05), 1000), rub(0.01)); // 0.005
    EXPECT_EQ(money::percentOf(rub(99.99), 3333), rub(33.33));
}

// Amounts print with two decimals and a leading minus when negative. Quantities print with at
// least three decimals and with six when the value needs them. Percent hundredths print as two
// decimals.
TEST(ReceiptMath, Texts)
{
    EXPECT_EQ(money::amountText(rub(1234.56)), QStringLiteral("1234.56"));
    EXPECT_EQ(money::amountText(rub(-0.5)), QStringLiteral("-0.50"));
    EXPECT_EQ(money::amountText(0), QStringLiteral("0.00"));
    EXPECT_EQ(money::quantityText(1000000), QStringLiteral("1.000"));
    EXPECT_EQ(money::quantityText(123456), QStringLiteral("0.123456"));
    EXPECT_EQ(money::percentText(1050), QStringLiteral("10.50"));
}

} // namespace
