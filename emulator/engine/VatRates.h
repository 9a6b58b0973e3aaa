#pragma once
// The VAT rates of the day, in one table: the driver's tax number of a position (FNOperation's
// Tax1, 1..10), the rate's printed name, the part of an amount that is its tax, the code the
// fiscal data formats give the rate in a position (tag 1199) and the tag of the receipt's sum at
// that rate.
//
// The driver numbers the rates in its own order (1 22 %, 2 10 %, 3 0 %, 4 without VAT, 5 22/122,
// 6 10/110, 7 5 %, 8 7 %, 9 5/105, 10 7/107); the formats 1.05, 1.1 and 1.2 number them
// otherwise (1 22 %, 2 10 %, 3 22/122, 4 10/110, 5 0 %, 6 without VAT, 7 5 %, 8 7 %, 9 5/105,
// 10 7/107). A price includes its VAT, so the tax of a position at 22 % is 22/122 of its amount,
// as at the rate 22/122.

#include "emulator/engine/ReceiptMath.h"

#include <QString>
#include <optional>

namespace emu::vat {

using money::Money;

constexpr int kRateCount = 10;

// The driver's numbers of the rates without a tax: their receipt sums are the amounts they cover.
constexpr int kZeroRate = 3;
constexpr int kWithoutVat = 4;

struct Rate {
    int number;         // the driver's tax number
    const char *name;   // as printed: "НДС 22%"
    int numerator;      // the tax is numerator / denominator of an amount that includes it;
    int denominator;    //   0 / 1 for 0 % and without VAT
    int formatCode;     // tag 1199
    int receiptTag;     // the receipt's sum at this rate (1102..1107 and the tags of 5 % and 7 %)
};

// The rate of a driver's tax number; null for a number that is not one.
const Rate *rate(int number);
bool isRate(int number);
// "НДС 22%"; empty for a number that is not a rate.
QString name(int number);
// True for the rates that carry a tax (all but 0 % and without VAT).
bool isTaxed(int number);

// Tag 1199 of a position at the driver's tax number, and back.
std::optional<int> formatCode(int number);
std::optional<int> numberOfFormatCode(int code);

// The tax contained in an amount at the rate, rounded half away from zero to the kopeck;
// 0 for the rates without a tax.
Money taxIncluded(Money amount, int number);

} // namespace emu::vat
