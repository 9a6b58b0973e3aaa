/*
 * Decides from the mask in table 17, row 1, field 12, which optional groups of receipt lines are
 * printed, and which group a tag belongs to; both answers come from the one rule list.
 */
#include "emulator/engine/PrintMask.h"

#include "emulator/engine/Tables.h"

#include <algorithm>
#include <array>

namespace emu::printmask {

namespace {

constexpr int kTable = 17;
constexpr int kRow = 1;
constexpr int kField = 12;

struct Rule {
    int bit;
    Lines lines;
    // Slots left unlisted are zero-initialised, which is why 0 ends the list.
    std::array<int, 9> tags; // 0 ends the list
};

constexpr Rule kRules[] = {
    {6, Lines::TaxSite, {1060}},
    {7, Lines::ReceiptVat, {1102, 1103, 1104, 1105, 1106, 1107}},
    {8, Lines::ItemVat, {1199, 1200}},
    {9, Lines::BuyerName, {1227}},
    {10, Lines::AgentData, {1222, 1223, 1005, 1016, 1026, 1044, 1073, 1074, 1075}},
    {11, Lines::SupplierData, {1224, 1171, 1225, 1226}},
    {12, Lines::Excise, {1229}},
    {13, Lines::OriginCountry, {1230}},
    {15, Lines::MarkCheck, {2106}},
    {17, Lines::Measure, {2108}},
};

} // namespace

quint32 mask(Store &store, const Profile &profile)
{
    return static_cast<quint32>(readCell(store, profile, kTable, kRow, kField).toLongLong());
}

// A set bit suppresses the group, and a group with no rule always prints; mask 0x80 sets bit 7, so
// ReceiptVat is not printed.
bool prints(quint32 mask, Lines lines)
{
    const Rule *rule = std::find_if(std::begin(kRules), std::end(kRules), [lines](const Rule &r) { return r.lines == lines; });
    return rule == std::end(kRules) || !((mask >> rule->bit) & 1u);
}

std::optional<Lines> linesOfTag(int tag)
{
    // Tag 0 is refused because the zero padding would otherwise match it; tag 1200 gives ItemVat.
    for (const Rule &rule : kRules)
        if (tag != 0 && std::find(rule.tags.begin(), rule.tags.end(), tag) != rule.tags.end())
            return rule.lines;
    return std::nullopt;
}

} // namespace emu::printmask
