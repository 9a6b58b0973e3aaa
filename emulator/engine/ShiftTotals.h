#pragma once
// The shift's totals: what every closed receipt, cancelled receipt and cash operation adds to
// the register's counters, kept in a ledger of the shift and in the register's numbered cash
// and operation registers (Registers.h), which the driver reads one by one.
//
// The ledger holds every total the reports print, by category, receipt type and index
// (department, tax group, VAT rate, payment type, operator, hour, ware code). The shift's
// part of the ledger and of the registers is cleared when the shift closes; the grand totals
// (non-resettable sums, running numbers, cash in the drawer) stay.
//
// Cash registers (amounts) and operation registers (counts) the receipts move, with t the
// receipt type 0..3 and d the department 1..16:
//   cash  16t+d-1 department's items; 64+t discounts, 68+t charges; 72+4(g-1)+t tax of group g
//         (1..4); 88+16t+p-1 payments of type p; 156+4(r-1)+t VAT of rate r 1..8 and
//         229+4(r-9)+t of rate 9 or 10 (turnover for 0 % and no VAT); 188+t rounding; 192 cash of the shift's receipts (signed);
//         193+p-1 payments of type p in the shift and 209+p-1 for ever (signed: money in is
//         positive); 225+t and 245+t receipts' totals for ever and in the shift; 241 cash in
//         the drawer; 242 cash put in, 243 cash taken out in the shift.
//   count 16t+d-1 items; 64+t discounts, 68+t charges; 72+t receipts, 76+t cancelled receipts
//         in the shift; 152+t running receipt number; 156 cash-ins, 157 cash-outs in the shift;
//         158 running document number; 159 shift reports; 161 cancelled documents.

#include "emulator/engine/Receipt.h"

#include <QList>

namespace emu {
class Store;

namespace totals {

using money::Money;

enum class Category : int {
    Receipts = 0,    // index 0: count and total of closed receipts
    Department = 1,  // index: department 0..16; count = items
    TaxTurnover = 2, // index: tax group 1..6
    Tax = 3,         // index: tax group 1..6
    VatTurnover = 4, // index: VAT rate 1..10
    Vat = 5,         // index: VAT rate 1..10
    Payment = 6,     // index: payment type 1..16
    Discount = 7,    // index 0
    Charge = 8,      // index 0
    Storno = 9,      // index 0
    Cancelled = 10,  // index 0: count and the total of the cancelled receipts' lines
    Cashier = 11,    // index: operator number
    Hour = 12,       // index: hour of the day 0..23
    Ware = 13,       // index: ware code; quantity in millionths
    Rounding = 14,   // index 0
    CashIn = 15,     // receipt type 0, index 0
    CashOut = 16,    // receipt type 0, index 0
};

struct Entry {
    Category category = Category::Receipts;
    int type = 0; // receipt type 0..3
    qint64 index = 0;
    Money amount = 0;
    qint64 count = 0;
    qint64 quantity = 0;
};

// Tables of the ledger (CREATE TABLE IF NOT EXISTS).
void ensureSchema(Store &store);

// What a closed receipt adds to the shift.
void bookReceipt(Store &store, const receipt::Closed &closed);
// A cancelled receipt: counted, its amount noted, nothing else.
void bookCancelled(Store &store, receipt::Type type, Money amount);
// Cash put in (in) or taken out of the drawer.
void bookCash(Store &store, bool in, Money amount);
// A printed document of any kind takes the next running document number; returns it.
qint64 nextDocumentNumber(Store &store);
// A shift report was taken (the counter of shift reports).
void countShiftReport(Store &store);
// Clears the shift's ledger (the registers of the shift are cleared with the shift).
void clearShift(Store &store);

// The ledger of the shift, ordered by category, type and index.
QList<Entry> shiftEntries(Store &store);
// One entry (zero when nothing was booked).
Entry entry(Store &store, Category category, int type, qint64 index);
// Cash in the drawer.
Money cashInDrawer(Store &store);
// The running receipt number of a type (receipts ever closed of that type).
qint64 receiptsEver(Store &store, receipt::Type type);

} // namespace totals
} // namespace emu
