/*
 * Keeps a count and the totals of receipts in the fn_totals table, one row per index: index 0
 * holds the count and 1..16 hold the totals. Each row is keyed by scope, by correction flag and by
 * operation type. ensureTotalsSchema must create the table before the other functions use it.
 * addToTotals adds each receipt to the Storage and Shift scopes with an upsert that sums values,
 * and totals reads a key back into a Totals. appendTotalsTag builds a report composite from the
 * four operation types plus one composite that merges all their corrections.
 */
#include "emulator/engine/FiscalTotals.h"

#include "common/FiscalTlv.h"
#include "emulator/engine/FiscalDocumentBuilder.h"
#include "emulator/engine/MultiRowInsert.h"
#include "emulator/store/Store.h"

#include <vector>

namespace emu::fn {

namespace {

// Index 0 is the count; 1..16 the totals.
constexpr int kCountIndex = 0;

// The operation counters' composite tags, per operation type 1..4.
constexpr int kOperationCounterTags[] = {tag::countersIncome, tag::countersIncomeReturn, tag::countersExpense,
                                         tag::countersExpenseReturn};

// Totals of a counter composite and the total they are taken from (1-based index of Totals).
struct CounterTag {
    int tag;
    int index;
};
// Only totals 1..12 have a tag here, so totals 13..16 are never written into a counter composite.
constexpr CounterTag kCounterTags[] = {
    {tag::totalSum, 1},     {tag::totalCash, 2},       {tag::totalCashless, 3}, {tag::totalPrepaid, 4},
    {tag::totalPostpaid, 5}, {tag::totalCounter, 6},   {tag::totalVat22, 7},    {tag::totalVat10, 8},
    {tag::totalVat22122, 9}, {tag::totalVat10110, 10}, {tag::totalVat0, 11},    {tag::totalNoVat, 12},
};

// Writes the count as a 32-bit value and then the twelve amounts in table order, and nests them
// under `number`; the cast truncates a count above 32 bits.
void appendCounter(TlvWriter &tags, int number, const Totals &t)
{
    TlvWriter counter;
    counter.addUInt32(tag::receiptCountByType, quint32(t.count));
    for (const CounterTag &c : kCounterTags)
        counter.addAmount(c.tag, t.values[size_t(c.index - 1)]);
    tags.addStlv(number, counter);
}

} // namespace

void ensureTotalsSchema(Store &store)
{
    store.execute("CREATE TABLE IF NOT EXISTS fn_totals(scope INTEGER NOT NULL, correction INTEGER NOT NULL,"
                  " operation INTEGER NOT NULL, idx INTEGER NOT NULL, value INTEGER NOT NULL,"
                  " PRIMARY KEY(scope, correction, operation, idx))");
}

void addToTotals(Store &store, bool correction, int operationType, const Totals &receipt)
{
    // Any other operation type is dropped without error, so fn_totals never holds a row for it.
    if (operationType < 1 || operationType > 4)
        return;
    // Both scopes' rows, the storage's first, written together.
    struct Row {
        TotalsScope scope;
        int index;
        qint64 delta;
    };
    std::vector<Row> rows;
    // The count row is always added, even when it is zero; a total is added only when it is
    // non-zero, since a missing row reads back as 0. For example, a receipt with count 1, total
    // 500 and cash 500 gives rows 0, 1 and 2 in each scope, six rows in all.
    for (TotalsScope scope : {TotalsScope::Storage, TotalsScope::Shift}) {
        rows.push_back({scope, kCountIndex, receipt.count});
        for (int i = 0; i < kTotalCount; ++i)
            if (receipt.values[size_t(i)] != 0)
                rows.push_back({scope, i + 1, receipt.values[size_t(i)]});
    }
    // Built once and reused. On a conflict the delta is added to the stored value, so repeated
    // receipts accumulate, and a row not yet present is inserted with the delta as its value.
    static const MultiRowInsert addRows("INSERT INTO fn_totals(scope, correction, operation, idx, value)", "(?, ?, ?, ?, ?)",
                                        "ON CONFLICT(scope, correction, operation, idx) DO UPDATE SET value = value + excluded.value");
    // Each row fills five placeholders that begin at `first`, in the column order of the INSERT.
    addRows.run(store, int(rows.size()), [&](Statement &s, int row, int first) {
        const Row &r = rows[size_t(row)];
        s.bind(first, int(r.scope))
            .bind(first + 1, correction ? 1 : 0)
            .bind(first + 2, operationType)
            .bind(first + 3, r.index)
            .bind(first + 4, r.delta);
    });
}

Totals totals(Store &store, TotalsScope scope, bool correction, int operationType)
{
    Totals t;
    Statement &s = store.statement("SELECT idx, value FROM fn_totals WHERE scope = ? AND correction = ? AND operation = ?");
    s.bind(1, int(scope)).bind(2, correction ? 1 : 0).bind(3, operationType);
    // A key with no rows yields an all-zero Totals; an idx outside 0..16 is skipped.
    while (s.step()) {
        const int index = s.column(0).toInt();
        const qint64 value = s.column(1).toLongLong();
        if (index == kCountIndex)
            t.count = value;
        else if (index >= 1 && index <= kTotalCount)
            t.values[size_t(index - 1)] = value;
    }
    return t;
}

void clearTotals(Store &store, TotalsScope scope)
{
    // Deletes every row of the scope, for both correction flags and all operation types.
    store.statement("DELETE FROM fn_totals WHERE scope = ?").bind(1, int(scope)).exec();
}

void clearAllTotals(Store &store) { store.execute("DELETE FROM fn_totals"); }

void appendTotalsTag(TlvWriter &tags, Store &store, TotalsScope scope)
{
    TlvWriter all;
    qint64 receipts = 0;
    Totals corrections;
    // The receipt count sums only the non-correction counts. Corrections of all four types are
    // summed, count and each total, into one composite.
    for (int op = 1; op <= 4; ++op) {
        const Totals t = totals(store, scope, false, op);
        receipts += t.count;
        appendCounter(all, kOperationCounterTags[op - 1], t);
        const Totals c = totals(store, scope, true, op);
        corrections.count += c.count;
        for (int i = 0; i < kTotalCount; ++i)
            corrections.values[size_t(i)] += c.values[size_t(i)];
    }
    // The correction composite follows the four operation composites, in that order.
    appendCounter(all, tag::countersCorrection, corrections);
    TlvWriter counters;
    // The overall count comes first, then the composites already encoded in `all`.
    counters.addUInt32(tag::receiptCountAll, quint32(receipts));
    counters.addEncoded(all.data());
    tags.addStlv(scope == TotalsScope::Shift ? tag::shiftTotals : tag::storageTotals, counters);
}

} // namespace emu::fn
