#pragma once
// The receipt's print mask (settings table 17, row 1, field 12): the "do not print" bits, each
// keeping one kind of a receipt's lines off the paper, and the tags those lines show.

#include <QtGlobal>
#include <optional>

namespace emu {
class Store;
struct Profile;

namespace printmask {

// The kinds of lines a "do not print" bit keeps off the paper.
enum class Lines {
    TaxSite,       // the tax service's site
    ReceiptVat,    // the VAT sums of the whole receipt
    ItemVat,       // a position's VAT rate and sum
    BuyerName,     // the buyer's name
    AgentData,     // a position's agent sign and agent data
    SupplierData,  // a position's supplier data and INN
    Excise,        // a position's excise
    OriginCountry, // a position's country of origin
    MarkCheck,     // the result of a position's marking-code check
    Measure,       // a position's measure of quantity
};

quint32 mask(Store &store, const Profile &profile);

// Whether the paper shows these lines under the mask.
bool prints(quint32 mask, Lines lines);

// The kind of lines a tag's value is printed in; nothing for a tag no bit names.
std::optional<Lines> linesOfTag(int tag);

} // namespace printmask
} // namespace emu
