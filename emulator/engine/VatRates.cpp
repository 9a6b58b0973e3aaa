/*
 * Looks up VAT rates by the driver's tax number in one fixed table. Each entry gives the rate's
 * printed name, its tax fraction, its format code and the tag of the receipt's sum at that rate.
 * Every query is a linear scan, and a number not in the table yields null, an empty string, false,
 * nullopt or 0.
 */
#include "emulator/engine/VatRates.h"

#include "emulator/engine/FiscalDocumentBuilder.h"

#include <iterator>

namespace emu::vat {

namespace {

namespace tag = fn::tag;
// Ties the table's size to the number of per-rate sums the document builder keeps.
static_assert(kRateCount == fn::kVatCodes, "the builder keeps a receipt's sum for every rate");

// clang-format off
constexpr Rate kRates[kRateCount] = {
    {1,  "НДС 22%",    22, 122, 1,  tag::vat22},
    {2,  "НДС 10%",    10, 110, 2,  tag::vat10},
    {3,  "НДС 0%",     0,  1,   5,  tag::amountVat0},
    {4,  "БЕЗ НДС",    0,  1,   6,  tag::amountNoVat},
    {5,  "НДС 22/122", 22, 122, 3,  tag::vat22122},
    {6,  "НДС 10/110", 10, 110, 4,  tag::vat10110},
    {7,  "НДС 5%",     5,  105, 7,  tag::vat5},
    {8,  "НДС 7%",     7,  107, 8,  tag::vat7},
    {9,  "НДС 5/105",  5,  105, 9,  tag::vat5105},
    {10, "НДС 7/107",  7,  107, 10, tag::vat7107},
};
// clang-format on

} // namespace

const Rate *rate(int number)
{
    for (const Rate &r : kRates)
        if (r.number == number)
            return &r;
    return nullptr;
}

bool isRate(int number) { return rate(number) != nullptr; }

QString name(int number)
{
    const Rate *r = rate(number);
    return r ? QString::fromUtf8(r->name) : QString();
}

bool isTaxed(int number)
{
    const Rate *r = rate(number);
    // Rates 3 and 4 have numerator 0 and so carry no tax.
    return r && r->numerator > 0;
}

std::optional<int> formatCode(int number)
{
    const Rate *r = rate(number);
    return r ? std::optional<int>(r->formatCode) : std::nullopt;
}

// Reverse lookup by tag 1199: code 5 gives driver number 3 (0 %).
std::optional<int> numberOfFormatCode(int code)
{
    for (const Rate &r : kRates)
        if (r.formatCode == code)
            return r.number;
    return std::nullopt;
}

Money taxIncluded(Money amount, int number)
{
    const Rate *r = rate(number);
    // At rate 1, 12200 kopecks includes 12200 × 22 / 122 = 2200 kopecks of tax.
    return r && r->numerator > 0 ? money::includedTax(amount, r->numerator, r->denominator) : 0;
}

} // namespace emu::vat
