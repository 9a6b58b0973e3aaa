/*
 * Keeps the register's goods base in a wares table keyed by code, with find, put and remove over
 * it. It also sums one ware's amounts by receipt type, from the open receipt's lines or from the
 * shift totals. put writes without checking anything, so isValid is where the ranges of a ware's
 * fields are enforced.
 */
#include "emulator/engine/Wares.h"

#include "emulator/engine/Receipt.h"
#include "emulator/engine/ShiftTotals.h"
#include "emulator/store/Store.h"

namespace emu::wares {

void ensureSchema(Store &store)
{
    store.execute("CREATE TABLE IF NOT EXISTS wares(code INTEGER PRIMARY KEY, department INTEGER NOT NULL,"
                  " price INTEGER NOT NULL, name TEXT NOT NULL, tax1 INTEGER NOT NULL, tax2 INTEGER NOT NULL,"
                  " tax3 INTEGER NOT NULL, tax4 INTEGER NOT NULL)");
}

bool isValid(const Ware &w)
{
    // Any non-negative code is accepted; the department must be in 0..receipt::kMaxDepartment.
    if (w.code < 0 || w.department < 0 || w.department > receipt::kMaxDepartment)
        return false;
    // The name limit counts QString characters, up to kMaxNameLength.
    if (w.price < 0 || w.price > money::kMaxAmount || w.name.size() > kMaxNameLength)
        return false;
    // Each of the four slots holds 0 for none or a group 1..kMaxTaxGroup.
    for (int tax : w.taxes)
        if (tax < 0 || tax > kMaxTaxGroup)
            return false;
    return true;
}

std::optional<Ware> find(Store &store, qint64 code)
{
    Statement &s = store.statement("SELECT department, price, name, tax1, tax2, tax3, tax4 FROM wares WHERE code = ?");
    s.bind(1, code);
    if (!s.step())
        return std::nullopt;
    Ware w;
    w.code = code;
    w.department = s.column(0).toInt();
    w.price = s.column(1).toLongLong();
    w.name = s.column(2).toString();
    // Columns 3..6 of the query map to taxes[0..3].
    for (int i = 0; i < kTaxSlots; ++i)
        w.taxes[size_t(i)] = s.column(3 + i).toInt();
    return w;
}

void put(Store &store, const Ware &w)
{
    // INSERT OR REPLACE means a ware with an existing code overwrites that whole row.
    store.statement("INSERT OR REPLACE INTO wares(code, department, price, name, tax1, tax2, tax3, tax4)"
                    " VALUES(?, ?, ?, ?, ?, ?, ?, ?)")
        .bind(1, w.code)
        .bind(2, w.department)
        .bind(3, w.price)
        .bind(4, w.name)
        .bind(5, w.taxes[0])
        .bind(6, w.taxes[1])
        .bind(7, w.taxes[2])
        .bind(8, w.taxes[3])
        .exec();
}

bool remove(Store &store, qint64 code)
{
    // The lookup first lets an absent code report false instead of deleting nothing.
    if (!find(store, code))
        return false;
    store.statement("DELETE FROM wares WHERE code = ?").bind(1, code).exec();
    return true;
}

ByType inOpenReceipt(Store &store, qint64 code)
{
    ByType sums{};
    const std::optional<receipt::Receipt> open = receipt::openReceipt(store);
    if (!open)
        return sums;
    // Only item and storno lines of this ware count, each signed by lineSign and added to the slot
    // of the receipt's own type.
    for (const receipt::Line &line : open->lines)
        if (line.wareCode == code && (line.kind == receipt::LineKind::Item || line.kind == receipt::LineKind::Storno))
            sums[size_t(open->type)] += receipt::lineSign(line.kind) * line.amount;
    return sums;
}

ByType inShift(Store &store, qint64 code)
{
    ByType sums{};
    // One totals entry per receipt type 0..3, from the Ware category for this code.
    for (int t = 0; t < int(sums.size()); ++t)
        sums[size_t(t)] = totals::entry(store, totals::Category::Ware, t, code).amount;
    return sums;
}

} // namespace emu::wares
