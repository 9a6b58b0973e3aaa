#pragma once
// The storage's counters of receipts: per operation type (1 приход, 2 возврат прихода, 3 расход,
// 4 возврат расхода), separately for receipts and for correction receipts, a count and sixteen
// totals, kept twice: for the whole life of the storage (the non-resettable totals) and for the
// current shift.
//
// The sixteen totals, in the order the driver reports them (Summ1..Summ16):
//   1 total, 2 cash, 3 cashless, 4 prepayment, 5 postpayment, 6 counter-provision,
//   7 VAT 22% (20% before 2026), 8 VAT 10%, 9 VAT 22/122, 10 VAT 10/110, 11 amount at 0%,
//   12 amount without VAT,
//   13 VAT 5%, 14 VAT 7%, 15 VAT 5/105, 16 VAT 7/107.
// The counter composites of the reports carry totals 1 to 12; 13 to 16 are reported by the
// driver's non-resettable totals only.
// All amounts in Currency (ten-thousandths).

#include <QtGlobal>
#include <array>

class TlvWriter;

namespace emu {
class Store;

namespace fn {

constexpr int kTotalCount = 16;

enum class TotalsScope { Storage = 0, Shift = 1 };

struct Totals {
    qint64 count = 0;
    std::array<qint64, kTotalCount> values{};
};

// Tables of the counters (CREATE TABLE IF NOT EXISTS).
void ensureTotalsSchema(Store &store);
// Adds one receipt to both scopes; operationType 1..4 (other values are not counted).
void addToTotals(Store &store, bool correction, int operationType, const Totals &receipt);
Totals totals(Store &store, TotalsScope scope, bool correction, int operationType);
// Clears the shift's counters (at the close of a shift), or every counter (a new storage).
void clearTotals(Store &store, TotalsScope scope);
void clearAllTotals(Store &store);

// The counters of a scope as the composite tag of a report (1194 for the shift, 1157 for the
// storage): the count of receipts, then one composite per operation type and one for
// corrections.
void appendTotalsTag(TlvWriter &tags, Store &store, TotalsScope scope);

} // namespace fn
} // namespace emu
