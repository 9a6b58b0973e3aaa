#pragma once
// The register's receipt engine: one open receipt at a time, kept in the register's state, its
// lines, the register's arithmetic over them, and its closing into a fiscal document.
//
// A receipt has one type (sale, purchase, return of a sale, return of a purchase) and a list of
// lines: items (price × quantity, department, tax groups or a VAT rate, name, ware code),
// stornos of items, discounts and charges and their stornos. Every operation checks what the
// register checks and returns 0 or the register's result code; a failed operation changes
// nothing (the command's transaction is rolled back by the caller as well).
//
// The receipt is a fiscal storage document while it is open (the register's mode is 8); when
// it closes, ReceiptDocument.h turns it into one archived document, the shift's totals and the
// register's cash and operation registers take it (ShiftTotals.h), and the paper tape gets the
// printed receipt (lines as they are registered, the totals and payments when it closes).
//
// Implicit behaviour, as a register does it: an item with no receipt open opens a receipt of
// its type; the first receipt of a closed shift opens the shift (a shift-opening document); a
// shift that has run for more than 24 hours takes no new receipt until it is closed.

#include "emulator/engine/ReceiptMath.h"
#include "emulator/engine/VatRates.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <array>
#include <map>
#include <optional>
#include <vector>

namespace emu {
class Store;
struct Profile;

namespace receipt {

using money::Money;

// Receipt types in the register's own numbering (OpenCheck's CheckType).
enum class Type : int { Sale = 0, Buy = 1, ReturnSale = 2, ReturnBuy = 3 };
constexpr int kTypeCount = 4;
constexpr Type kTypes[kTypeCount] = {Type::Sale, Type::Buy, Type::ReturnSale, Type::ReturnBuy};

// The register's numbering 0..3; none for other codes.
std::optional<Type> typeFromCode(int code);
// The fiscal storage's numbering of the calculation sign (FNOperation's CheckType, tag 1054):
// 1 sale, 2 return of a sale, 3 purchase, 4 return of a purchase.
std::optional<Type> typeFromCalculationSign(int sign);
int calculationSign(Type type);
// Sales and returns of purchases bring money in; purchases and returns of sales pay it out.
bool bringsMoneyIn(Type type);
// "ПРИХОД", "РАСХОД", "ВОЗВРАТ ПРИХОДА", "ВОЗВРАТ РАСХОДА".
QString typeTitle(Type type);

enum class LineKind : int { Item = 0, Storno = 1, Discount = 2, Charge = 3, StornoDiscount = 4, StornoCharge = 5 };
// +1 when the line adds to the receipt's total, -1 when it takes from it.
int lineSign(LineKind kind);

constexpr int kMaxDepartment = 16; // departments 0..16; the registers count 1..16
constexpr int kTaxGroupCount = 6;  // tax groups 1..6, rates in settings table 6
constexpr int kPaymentTypeCount = 16;
constexpr int kMaxLines = 1000;    // lines one receipt can take
constexpr int kMaxNameLength = 128;

// VAT rates of fiscal-storage positions (FNOperation's Tax1), numbered as VatRates.h does.
constexpr int kVatRateCount = vat::kRateCount;

struct Line {
    LineKind kind = LineKind::Item;
    int department = 1;
    Money price = 0;
    qint64 quantity = 0;   // millionths; 0 for discounts and charges
    Money amount = 0;      // the line's amount, >= 0; lineSign gives its direction
    bool amountGiven = false; // an item's amount given by the caller, not price × quantity
    quint8 taxGroups = 0;  // bit g-1 set for tax group g (lines of the older receipts)
    int vatRate = 0;       // VAT rate code of a fiscal-storage position; 0: tax groups apply
    std::optional<Money> givenTax; // a position's tax given by the caller instead of computed
    int paymentMethod = 0; // calculation method of a position, 1..7 (0: none)
    int subject = 0;       // subject of calculation of a position (0: none)
    QString name;
    qint64 wareCode = -1;  // -1: no ware code
    int exciseCode = -1;   // -1: not an excisable operation
    QString barcode;
    int measure = -1;      // measure of quantity of a fiscal-storage position (2108); -1: none
    quint64 numerator = 0; // a fraction of a package sold as the position (1291); 0: whole units
    quint64 denominator = 0;
    QVariantMap extra;     // further attributes of a line, kept with it
};

// Sums over a receipt's lines.
struct Totals {
    Money items = 0;     // items less their stornos
    Money discounts = 0; // discounts less their stornos
    Money charges = 0;   // charges less their stornos
    std::array<Money, kMaxDepartment + 1> departments{}; // items less stornos, by department
    std::array<Money, kTaxGroupCount + 1> taxTurnover{}; // by tax group 1..6 (0 unused)
    std::array<Money, kVatRateCount + 1> vatTurnover{};  // by VAT rate 1..10 (0 unused)
    int itemCount = 0, stornoCount = 0, discountCount = 0, chargeCount = 0;
    Money total() const { return items - discounts + charges; }
};

struct Receipt {
    Type type = Type::Sale;
    bool correction = false; // a correction receipt: its document is the storage's correction receipt
    int operatorNumber = 0;
    QDateTime opened;
    std::vector<Line> lines;
};

Totals totalsOf(const std::vector<Line> &lines);
// The tax of a fiscal-storage position: the one the caller gave, or the one its amount includes
// at its rate, to the kopeck (0 for 0 %, without VAT and lines of tax groups).
Money positionTax(const Line &line);

// How the receipt is closed: payments by type, the discount or charge on the whole receipt.
struct Closing {
    std::array<Money, kPaymentTypeCount> payments{}; // type 1 (cash) at index 0
    int discountPercent = 0;      // hundredths of a percent of the subtotal, 0..9999
    Money discountValue = 0;      // an absolute discount on the receipt
    Money chargeValue = 0;        // an absolute charge on the receipt
    quint8 discountTaxGroups = 0; // tax groups the receipt's discount and charge fall on
    Money rounding = 0;           // the part of the total forgiven by rounding (fiscal-storage close)
    int taxSystem = 0;            // one bit of the registered tax systems; 0: the first registered
    std::array<Money, kVatRateCount + 1> givenVat{}; // VAT sums given by the caller (0: computed)
    QString text;                 // a line printed before the totals
};

// A closed receipt, as the totals, the fiscal document and the paper take it.
struct Closed {
    Type type = Type::Sale;
    bool correction = false;
    int operatorNumber = 0;
    int sessionNumber = 0;
    int receiptNumber = 0;
    QDateTime moment;
    std::vector<Line> lines;
    Totals totals;
    Money receiptDiscount = 0; // discount on the whole receipt (percent and absolute)
    Money receiptCharge = 0;
    Money rounding = 0;
    Money total = 0;           // what the buyer pays
    std::array<Money, kPaymentTypeCount> payments{};
    Money change = 0;
    std::array<Money, kTaxGroupCount + 1> taxes{};       // by tax group
    std::array<Money, kTaxGroupCount + 1> taxTurnover{}; // after the receipt's discount
    std::array<Money, kVatRateCount + 1> vat{};          // by VAT rate: the sum of its positions' taxes
    int taxSystem = 0;
    quint32 documentNumber = 0;
    quint32 fiscalSign = 0;
    Money cashTaken() const { return payments[0] - change; }
    Money paid() const;
};

// Who asks: the operator (from the command's password) and the register.
struct Context {
    Store &store;
    const Profile &profile;
    int operatorNumber = 0;
};

// --- result codes --------------------------------------------------------------------------
constexpr int kResultBadParameters = 0x33;
constexpr int kResultNotEnoughPaid = 0x45;     // payments below the total
constexpr int kResultNotEnoughCash = 0x46;     // the drawer holds less than is paid out
constexpr int kResultTotalOverflow = 0x48;
constexpr int kResultReceiptOpen = 0x4A;
constexpr int kResultCashlessAboveTotal = 0x4D;
constexpr int kResultShiftOver24h = 0x4E;
constexpr int kResultReceiptClosed = 0x55;
constexpr int kResultNothingToRepeat = 0x56;
constexpr int kResultWrongOperation = 0x5E;   // the line does not fit the open receipt's type
constexpr int kResultNegativeTotal = 0x5F;
constexpr int kResultMultiplyOverflow = 0x60;
constexpr int kResultPriceOverflow = 0x61;
constexpr int kResultQuantityOverflow = 0x62;
constexpr int kResultDepartmentOverflow = 0x63;
constexpr int kResultNotEnoughInDepartment = 0x65;
constexpr int kResultNegativeCharges = 0x8C;
constexpr int kResultNegativeDiscounts = 0x8D;
constexpr int kResultTooManyLines = 0x94;
constexpr int kResultNotAsRegistered = 0x19; // a tax system the registration does not have

// --- state ---------------------------------------------------------------------------------
// Tables of the receipt engine (CREATE TABLE IF NOT EXISTS).
void ensureSchema(Store &store);
bool isOpen(Store &store);
// The open receipt; none when no receipt is open.
std::optional<Receipt> openReceipt(Store &store);

// --- operations ----------------------------------------------------------------------------
// The storage can take a new document of the shift: none open, the fiscal mode on, the shift
// open (opened now when it was closed) and not over 24 hours.
int readyForDocument(Context &c);
// Opens a receipt of the type (opening the shift first when it is closed) and prints its head;
// a correction receipt when `correction` (its positions and closing are a receipt's).
int open(Context &c, Type type, bool correction = false);
// Adds a line of the given type of operation: an item with no receipt open opens one of that
// type; other lines need an open receipt of their type. Prints the line.
int addLine(Context &c, Type type, Line line);
// Adds a storno, discount or charge line to the open receipt, whatever its type.
int addToOpen(Context &c, Line line);
// The total so far.
int subtotal(Context &c, Money *total);
// Closes the open receipt with its payments: archives it, books it, prints its totals.
int close(Context &c, const Closing &closing, Closed *out);
// Cancels the open receipt: nothing is booked but the count of cancelled receipts.
int cancel(Context &c);
// Cash put into the drawer (in) or taken out of it; a document of its own.
int moveCash(Context &c, bool in, Money amount);
// Prints a copy of the last document printed.
int repeatLastDocument(Context &c);

} // namespace receipt
} // namespace emu
