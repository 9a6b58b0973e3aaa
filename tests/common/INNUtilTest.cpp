// Taxpayer numbers: the check digits of the 10- and 12-digit forms.
#include "common/Errors.h"
#include "common/INNUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(INNUtil, ChecksBothForms)
{
    struct {
        const char *inn;
        bool valid;
    } cases[] = {
        {"7712345671", true},    // the check digit for 771234567 is 1
        {"7712345678", false},
        {"7707083893", true},
        {"0000000000", true},
        {"500100732259", true},  // both check digits right
        {"500100732258", false}, // the last one wrong
        {"500100732249", false}, // the 11th wrong, the 12th computed on it would differ
        {"771234567859", true},
        {"77123456785", false},  // 11 digits: no such form, whatever the digits
        {"771234567", false},
        {"", false},
        {"7712345671 ", false},  // 11 characters
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.inn);
        EXPECT_EQ(IsValidINN(QString::fromLatin1(c.inn)), c.valid);
    }
}

TEST(INNUtil, CheckDigitsUseTheAlignedWeights)
{
    // Position 10 weighs the nine digits with 2, 4, 10, 3, 5, 9, 4, 6, 8: 221 mod 11 mod 10 = 1.
    EXPECT_EQ(INNCheckDigit(QStringLiteral("771234567"), 10), 1);
    EXPECT_EQ(INNCheckDigit(QStringLiteral("7712345678"), 11), 5);
    EXPECT_EQ(INNCheckDigit(QStringLiteral("77123456785"), 12), 9);
    // A sum of 10 modulo 11 gives the check digit 0.
    EXPECT_EQ(INNCheckDigit(QStringLiteral("500000000"), 10), 0);
}

TEST(INNUtil, ANonDigitIsAConversionErrorNotAResult)
{
    for (const char *inn : {"77123a5671", "7712345 71", "50010073225x", "-712345671"}) {
        SCOPED_TRACE(inn);
        EXPECT_THROW(IsValidINN(QString::fromLatin1(inn)), EConvertError);
    }
    try {
        IsValidINN(QStringLiteral("77123a5671"));
    } catch (const EConvertError &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("'a'"))) << e.Message().toStdString();
    }
    // Lengths that are no INN are refused before any character is read.
    EXPECT_FALSE(IsValidINN(QStringLiteral("abc")));
}

} // namespace
