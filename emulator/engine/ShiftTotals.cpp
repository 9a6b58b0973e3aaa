/*
 * Turns each closed receipt, cancelled receipt and cash operation into additions to the shift's
 * ledger table and to the numbered cash and operation registers. Each booking function first calls
 * followShift, so a ledger left over from an earlier shift is emptied. It then gathers every
 * addition in a Booking and writes them in one pass: one multi-row upsert into shift_totals, then
 * one addToRegisters call. The register numbers come from the small index functions in the cash
 * and count namespaces. Reports read the ledger back through shiftEntries and entry, and
 * clearShift empties it when the shift closes.
 */
#include "emulator/engine/ShiftTotals.h"

#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/MultiRowInsert.h"
#include "emulator/engine/Registers.h"
#include "emulator/store/Store.h"

namespace emu::totals {

namespace {

using receipt::Type;

// Cash registers.
namespace cash {
// Sixteen registers per receipt type, one per department 1..16: type 1, department 3 gives 16 + 3
// - 1 = 18; type 3, department 16 gives 63, the last one below the discounts at 64.
int department(int type, int department) { return 16 * type + department - 1; }
int discounts(int type) { return 64 + type; }
int charges(int type) { return 68 + type; }
// Four registers per group, one per receipt type: group 2, type 1 gives 72 + 4 + 1 = 77; group 4,
// type 3 gives 87, just below the payments at 88.
int tax(int group, int type) { return 72 + 4 * (group - 1) + type; } // groups 1..4
// Type 2, payment type 1 gives 88 + 32 = 120; type 3, payment type 16 gives 151.
int payment(int type, int paymentType) { return 88 + 16 * type + paymentType - 1; }
// Rates 1..8 in a run from 156; the rates 5/105 and 7/107 came later and took reserved registers.
int vat(int rate, int type) { return rate <= 8 ? 156 + 4 * (rate - 1) + type : 229 + 4 * (rate - 9) + type; }
// Rounding follows the first VAT run, which ends at 156 + 4 * 7 + 3 = 187; in the second run, rate
// 9 of type 0 goes to 229 and rate 10 of type 3 to 236.
int rounding(int type) { return 188 + type; }
constexpr int kShiftCash = 192;
// Payment types 1..16 with no receipt type: 193..208 for the shift, then 209..224 for ever.
int shiftPayment(int paymentType) { return 193 + paymentType - 1; }
int everPayment(int paymentType) { return 209 + paymentType - 1; }
int everTotal(int type) { return 225 + type; }
constexpr int kDrawer = 241;
constexpr int kShiftCashIn = 242;
constexpr int kShiftCashOut = 243;
int shiftTotal(int type) { return 245 + type; }
} // namespace cash

// Operation registers.
namespace count {
int department(int type, int department) { return 16 * type + department - 1; }
int discounts(int type) { return 64 + type; }
int charges(int type) { return 68 + type; }
int receipts(int type) { return 72 + type; }
int cancelled(int type) { return 76 + type; }
int runningReceipt(int type) { return 152 + type; }
constexpr int kCashIns = 156;
constexpr int kCashOuts = 157;
constexpr int kRunningDocument = 158;
constexpr int kShiftReports = 159;
constexpr int kCancelledDocuments = 161;
} // namespace count

// Tax groups above 4 are kept only in the ledger; bookReceipt books no cash register for them.
constexpr int kRegisterTaxGroups = 4; // tax groups with registers of their own

// Adds straight to one operation register, outside any Booking; a zero count writes nothing.
void addCount(Store &store, int number, qint64 n)
{
    if (n != 0)
        addToRegister(store, RegisterKind::Operation, number, n);
}

// What one operation adds to the shift's ledger and to the registers, kept until write() puts
// it into the state in a few statements.
class Booking {
public:
    explicit Booking(Store &store) : m_store(store) {}

    // Queues one ledger row. A row whose amount, count and quantity are all zero is dropped, so
    // categories a receipt does not touch leave no rows. The upsert in write() adds the row to any
    // row already stored under the same category, type and index.
    void add(Category category, int type, qint64 index, Money amount, qint64 n, qint64 quantity = 0)
    {
        if (amount != 0 || n != 0 || quantity != 0)
            m_ledger.push_back({category, type, index, amount, n, quantity});
    }
    void addCash(int number, Money amount)
    {
        if (amount != 0)
            m_registers.push_back({RegisterKind::Cash, number, amount});
    }
    void addCount(int number, qint64 n)
    {
        if (n != 0)
            m_registers.push_back({RegisterKind::Operation, number, n});
    }

    // Nothing reaches the state until this runs. The ledger rows go first, then all register
    // deltas in one addToRegisters call. The insert is built once (static) and reused by every
    // Booking.
    void write()
    {
        static const MultiRowInsert ledger("INSERT INTO shift_totals(category, type, idx, amount, count, quantity)",
                                           "(?, ?, ?, ?, ?, ?)",
                                           "ON CONFLICT(category, type, idx) DO UPDATE SET amount = amount + excluded.amount,"
                                           " count = count + excluded.count, quantity = quantity + excluded.quantity");
        // The callback binds six parameters per row, starting at that row's first placeholder
        // number.
        ledger.run(m_store, int(m_ledger.size()), [&](Statement &s, int row, int first) {
            const Entry &e = m_ledger[size_t(row)];
            s.bind(first, int(e.category))
                .bind(first + 1, e.type)
                .bind(first + 2, e.index)
                .bind(first + 3, e.amount)
                .bind(first + 4, e.count)
                .bind(first + 5, e.quantity);
        });
        addToRegisters(m_store, m_registers);
    }

private:
    Store &m_store;
    std::vector<Entry> m_ledger;
    std::vector<RegisterDelta> m_registers;
};

// The shift the ledger belongs to: a ledger left from an earlier shift (closed by a path that
// did not clear it) is cleared before the new shift books into it.
const QString kLedgerShift = QStringLiteral("totals.shift");

// Compares the shift number stored under kLedgerShift with the current fiscal session. On a
// mismatch, or when no number is stored (default -1), it empties shift_totals and records the
// current session. Each booking function calls this before queuing anything.
void followShift(Store &store)
{
    const qint64 shift = fn::session(store).number;
    if (store.intValue(kLedgerShift, -1) != shift) {
        store.execute("DELETE FROM shift_totals");
        store.setValue(kLedgerShift, shift);
    }
}

// Money in is positive, money paid out negative.
Money directed(Type type, Money amount) { return receipt::bringsMoneyIn(type) ? amount : -amount; }

} // namespace

void ensureSchema(Store &store)
{
    store.execute("CREATE TABLE IF NOT EXISTS shift_totals(category INTEGER NOT NULL, type INTEGER NOT NULL,"
                  " idx INTEGER NOT NULL, amount INTEGER NOT NULL DEFAULT 0, count INTEGER NOT NULL DEFAULT 0,"
                  " quantity INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(category, type, idx)) WITHOUT ROWID");
}

void bookReceipt(Store &store, const receipt::Closed &r)
{
    followShift(store);
    Booking b(store);
    const int t = int(r.type);
    const receipt::Totals &sums = r.totals;

    // A receipt of type t counts once in operation registers 72+t and 152+t, and its total goes to
    // both 245+t (shift) and 225+t (ever).
    b.add(Category::Receipts, t, 0, r.total, 1);
    b.addCount(count::receipts(t), 1);
    b.addCount(count::runningReceipt(t), 1);
    b.addCash(cash::shiftTotal(t), r.total);
    b.addCash(cash::everTotal(t), r.total);

    // Items by department, and the ware codes.
    std::array<qint64, receipt::kMaxDepartment + 1> itemsByDepartment{};
    // Only Item lines count as items per department. Ware rows take Item and Storno lines with a
    // ware code of 0 or more, and multiply their amount, count and quantity by the line's sign
    // from receipt::lineSign.
    for (const receipt::Line &line : r.lines) {
        if (line.kind == receipt::LineKind::Item)
            ++itemsByDepartment[size_t(line.department)];
        if (line.wareCode >= 0 && (line.kind == receipt::LineKind::Item || line.kind == receipt::LineKind::Storno)) {
            const int sign = receipt::lineSign(line.kind);
            b.add(Category::Ware, t, line.wareCode, sign * line.amount, sign, sign * line.quantity);
        }
    }
    for (int d = 0; d <= receipt::kMaxDepartment; ++d) {
        const Money amount = sums.departments[size_t(d)];
        const qint64 items = itemsByDepartment[size_t(d)];
        b.add(Category::Department, t, d, amount, items);
        // Department 0 goes to the ledger only: cash::department(t, 0) would be 16t - 1, which is
        // the register of department 16 of the type before, or -1 for type 0.
        if (d >= 1) {
            b.addCash(cash::department(t, d), amount);
            b.addCount(count::department(t, d), items);
        }
    }
    // The storno total is summed from the lines only when the receipt counts stornos; the line
    // amounts are added as they stand.
    if (sums.stornoCount > 0) {
        Money stornos = 0;
        for (const receipt::Line &line : r.lines)
            if (line.kind == receipt::LineKind::Storno)
                stornos += line.amount;
        b.add(Category::Storno, t, 0, stornos, sums.stornoCount);
    }

    // A receipt-level discount or charge joins the line sums, and counts as one more operation
    // when it is not zero.
    const Money discounts = sums.discounts + r.receiptDiscount;
    const Money charges = sums.charges + r.receiptCharge;
    const int discountCount = sums.discountCount + (r.receiptDiscount != 0 ? 1 : 0);
    const int chargeCount = sums.chargeCount + (r.receiptCharge != 0 ? 1 : 0);
    b.add(Category::Discount, t, 0, discounts, discountCount);
    b.add(Category::Charge, t, 0, charges, chargeCount);
    b.addCash(cash::discounts(t), discounts);
    b.addCash(cash::charges(t), charges);
    b.addCount(count::discounts(t), discountCount);
    b.addCount(count::charges(t), chargeCount);

    // A group with neither turnover nor tax is skipped; otherwise each of its two ledger rows
    // counts 1 for this receipt.
    for (int g = 1; g <= receipt::kTaxGroupCount; ++g) {
        if (r.taxTurnover[size_t(g)] == 0 && r.taxes[size_t(g)] == 0)
            continue;
        b.add(Category::TaxTurnover, t, g, r.taxTurnover[size_t(g)], 1);
        b.add(Category::Tax, t, g, r.taxes[size_t(g)], 1);
        if (g <= kRegisterTaxGroups)
            b.addCash(cash::tax(g, t), r.taxes[size_t(g)]);
    }
    for (int rate = 1; rate <= receipt::kVatRateCount; ++rate) {
        const Money turnover = sums.vatTurnover[size_t(rate)];
        if (turnover == 0 && r.vat[size_t(rate)] == 0)
            continue;
        b.add(Category::VatTurnover, t, rate, turnover, 1);
        b.add(Category::Vat, t, rate, r.vat[size_t(rate)], 1);
        // Rates without a tax (0 %, no VAT) count their turnover in the register instead.
        b.addCash(cash::vat(rate, t), vat::isTaxed(rate) ? r.vat[size_t(rate)] : turnover);
    }
    if (r.rounding != 0) {
        b.add(Category::Rounding, t, 0, r.rounding, 1);
        b.addCash(cash::rounding(t), r.rounding);
    }

    // Payments: the cash part net of the change.
    for (int p = 1; p <= receipt::kPaymentTypeCount; ++p) {
        // Payment type 1 is cash and books r.cashTaken() rather than the amount tendered; types
        // 2..16 read payments[p - 1]. Unpaid types are skipped. Registers 88+16t+p-1 take the
        // amount as paid, while the shift and for-ever payment registers take it signed by
        // directed().
        const Money paid = p == 1 ? r.cashTaken() : r.payments[size_t(p - 1)];
        if (paid == 0)
            continue;
        b.add(Category::Payment, t, p, paid, 1);
        b.addCash(cash::payment(t, p), paid);
        b.addCash(cash::shiftPayment(p), directed(r.type, paid));
        b.addCash(cash::everPayment(p), directed(r.type, paid));
    }
    // The shift's cash and the drawer change by the cash part only, and signed, so a receipt type
    // that pays money out lowers the drawer.
    b.addCash(cash::kShiftCash, directed(r.type, r.cashTaken()));
    b.addCash(cash::kDrawer, directed(r.type, r.cashTaken()));

    b.add(Category::Cashier, t, r.operatorNumber, r.total, 1);
    // The hour of the receipt's moment, 0..23, so a receipt closed at 14:35 books under index 14.
    b.add(Category::Hour, t, r.moment.time().hour(), r.total, 1);
    b.write();
}

// Only the ledger row and the two cancel counters change; no cash register moves.
void bookCancelled(Store &store, Type type, Money amount)
{
    followShift(store);
    Booking b(store);
    b.add(Category::Cancelled, int(type), 0, amount, 1);
    b.addCount(count::cancelled(int(type)), 1);
    b.addCount(count::kCancelledDocuments, 1);
    b.write();
}

// Cash operations book under receipt type 0. Registers 242/243 take the amount unsigned, while the
// drawer adds it for cash in and subtracts it for cash out.
void bookCash(Store &store, bool in, Money amount)
{
    followShift(store);
    Booking b(store);
    b.add(in ? Category::CashIn : Category::CashOut, 0, 0, amount, 1);
    b.addCash(in ? cash::kShiftCashIn : cash::kShiftCashOut, amount);
    b.addCount(in ? count::kCashIns : count::kCashOuts, 1);
    b.addCash(cash::kDrawer, in ? amount : -amount);
    b.write();
}

// Increments register 158 first and then reads it, so the number returned is the one just taken:
// from 41, the next document gets 42.
qint64 nextDocumentNumber(Store &store)
{
    addCount(store, count::kRunningDocument, 1);
    return registerValue(store, RegisterKind::Operation, count::kRunningDocument);
}

void countShiftReport(Store &store) { addCount(store, count::kShiftReports, 1); }

// Only the ledger is emptied; kLedgerShift keeps its value and no register is touched here.
void clearShift(Store &store) { store.execute("DELETE FROM shift_totals"); }

// Reads the whole ledger in the order of its primary key.
QList<Entry> shiftEntries(Store &store)
{
    QList<Entry> entries;
    Statement &s = store.statement("SELECT category, type, idx, amount, count, quantity FROM shift_totals"
                                   " ORDER BY category, type, idx");
    while (s.step()) {
        Entry e;
        e.category = static_cast<Category>(s.column(0).toInt());
        e.type = s.column(1).toInt();
        e.index = s.column(2).toLongLong();
        e.amount = s.column(3).toLongLong();
        e.count = s.column(4).toLongLong();
        e.quantity = s.column(5).toLongLong();
        entries << e;
    }
    return entries;
}

// The amount, count and quantity stay zero when no row matches; all three key parameters are bound
// on every call.
Entry entry(Store &store, Category category, int type, qint64 index)
{
    Entry e;
    e.category = category;
    e.type = type;
    e.index = index;
    Statement &s = store.statement("SELECT amount, count, quantity FROM shift_totals WHERE category = ? AND type = ? AND idx = ?");
    s.bind(1, int(category)).bind(2, type).bind(3, index);
    if (s.step()) {
        e.amount = s.column(0).toLongLong();
        e.count = s.column(1).toLongLong();
        e.quantity = s.column(2).toLongLong();
    }
    return e;
}

// Register 241, which moves with receipts' cash parts and with cash put in or taken out.
Money cashInDrawer(Store &store) { return registerValue(store, RegisterKind::Cash, cash::kDrawer); }

qint64 receiptsEver(Store &store, Type type)
{
    return registerValue(store, RegisterKind::Operation, count::runningReceipt(int(type)));
}

} // namespace emu::totals
