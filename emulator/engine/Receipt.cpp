/*
 * Runs the life of a receipt in the store. open begins the fiscal storage document and prints the
 * head. addLine checks each line against those already kept in the receipt_lines table, then
 * stores and prints it. close works out the discount, charge, rounding, payments, change and
 * taxes, then prints, archives and books the receipt; cancel books the receipt as cancelled and
 * drops it. The receipt's state sits in "receipt.*" store keys. A receipt counts as open only
 * while its type key is set and the fiscal storage still has the matching document open.
 */
#include "emulator/engine/Receipt.h"

#include "emulator/engine/Clock.h"
#include "emulator/engine/FiscalDocumentBuilder.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/engine/PrintedDocuments.h"
#include "emulator/engine/ReceiptDocument.h"
#include "emulator/engine/ReceiptForms.h"
#include "emulator/engine/ShiftTotals.h"
#include "emulator/engine/StatusState.h"
#include "emulator/engine/Tags.h"
#include "emulator/store/Store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <bit>

namespace emu::receipt {

namespace {

// State of the open receipt.
const QString kType = QStringLiteral("receipt.type"); // -1 when no receipt is open
const QString kCorrection = QStringLiteral("receipt.correction");
const QString kOperator = QStringLiteral("receipt.operator");
const QString kOpened = QStringLiteral("receipt.opened"); // TDateTime
// The tape id before the receipt's head; close passes it to printed::remember so that a copy runs
// from head to end.
const QString kTapeStart = QStringLiteral("receipt.tapeStart");
// The receipt's operation count: the number of lines, and the position tags bind to.
const QString kOperationCount = QStringLiteral("receipt.operationCount");
// A position's measure and fraction travel with its other attributes in the line's stored extras.
const QString kExtraMeasure = QStringLiteral("measure");
const QString kExtraNumerator = QStringLiteral("numerator");
const QString kExtraDenominator = QStringLiteral("denominator");

constexpr int kNoReceipt = -1;

QDateTime nowToTheSecond(Store &store)
{
    const QDateTime t = registerNow(store);
    // Drops the milliseconds, so the time stored and printed is whole seconds.
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

// The register's mode follows the storage's state again once a document is over.
void settleMode(Store &store) { fn::setRegisterMode(store, fn::registerModeFor(store)); }

QVariantMap storedExtra(const Line &l)
{
    QVariantMap extra = l.extra;
    // A negative measure is left out, so the line read back keeps the Line's default measure.
    if (l.measure >= 0)
        extra.insert(kExtraMeasure, l.measure);
    // A fraction is stored only when its denominator is positive; the numerator travels with it.
    if (l.denominator > 0) {
        // As text: the JSON numbers would lose the high digits of a large fraction.
        extra.insert(kExtraNumerator, QString::number(l.numerator));
        extra.insert(kExtraDenominator, QString::number(l.denominator));
    }
    return extra;
}

void takeQuantityAttributes(Line *l)
{
    // take() removes the keys, so l->extra again holds only the caller's own attributes, as before
    // storedExtra.
    if (l->extra.contains(kExtraMeasure))
        l->measure = l->extra.take(kExtraMeasure).toInt();
    if (l->extra.contains(kExtraDenominator)) {
        // The text written by storedExtra is read back as an unsigned 64-bit number.
        l->numerator = l->extra.take(kExtraNumerator).toString().toULongLong();
        l->denominator = l->extra.take(kExtraDenominator).toString().toULongLong();
    }
}

Line lineFromRow(Statement &s)
{
    Line l;
    // Column indexes follow the order of the SELECT in storedLines.
    l.kind = static_cast<LineKind>(s.column(0).toInt());
    l.department = s.column(1).toInt();
    l.price = s.column(2).toLongLong();
    l.quantity = s.column(3).toLongLong();
    l.amount = s.column(4).toLongLong();
    l.amountGiven = s.column(5).toInt() != 0;
    l.taxGroups = static_cast<quint8>(s.column(6).toInt());
    l.vatRate = s.column(7).toInt();
    // A NULL given_tax leaves givenTax empty, so positionTax works the tax out from the amount.
    if (!s.column(8).isNull())
        l.givenTax = s.column(8).toLongLong();
    l.paymentMethod = s.column(9).toInt();
    l.subject = s.column(10).toInt();
    l.name = s.column(11).toString();
    l.wareCode = s.column(12).toLongLong();
    l.exciseCode = s.column(13).toInt();
    l.barcode = s.column(14).toString();
    if (const QString extra = s.column(15).toString(); !extra.isEmpty())
        l.extra = QJsonDocument::fromJson(extra.toUtf8()).object().toVariantMap();
    takeQuantityAttributes(&l);
    return l;
}

std::vector<Line> storedLines(Store &store)
{
    std::vector<Line> lines;
    Statement &s = store.statement("SELECT kind, department, price, quantity, amount, amount_given, tax_groups, vat_rate,"
                                   " given_tax, payment_method, subject, name, ware_code, excise_code, barcode, extra"
                                   " FROM receipt_lines ORDER BY seq");
    // ORDER BY seq returns the lines in the order they were inserted, which the AUTOINCREMENT key
    // keeps.
    while (s.step())
        lines.push_back(lineFromRow(s));
    return lines;
}

// The open receipt's lines as far as a new line is checked against them and the total goes:
// kind, department and amount.
std::vector<Line> storedAmounts(Store &store)
{
    std::vector<Line> lines;
    Statement &s = store.statement("SELECT kind, department, amount FROM receipt_lines ORDER BY seq");
    while (s.step()) {
        Line l;
        l.kind = static_cast<LineKind>(s.column(0).toInt());
        l.department = s.column(1).toInt();
        l.amount = s.column(2).toLongLong();
        lines.push_back(l);
    }
    return lines;
}

void storeLine(Store &store, const Line &l)
{
    const QVariantMap extra = storedExtra(l);
    store.statement("INSERT INTO receipt_lines(kind, department, price, quantity, amount, amount_given, tax_groups,"
                    " vat_rate, given_tax, payment_method, subject, name, ware_code, excise_code, barcode, extra)"
                    " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind(1, int(l.kind))
        .bind(2, l.department)
        .bind(3, l.price)
        .bind(4, l.quantity)
        .bind(5, l.amount)
        .bind(6, l.amountGiven ? 1 : 0)
        .bind(7, int(l.taxGroups))
        .bind(8, l.vatRate)
        .bind(9, l.givenTax ? QVariant(*l.givenTax) : QVariant())
        .bind(10, l.paymentMethod)
        .bind(11, l.subject)
        .bind(12, l.name)
        .bind(13, l.wareCode)
        .bind(14, l.exciseCode)
        .bind(15, l.barcode)
        .bind(16, extra.isEmpty() ? QString()
                                  : QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(extra)).toJson(QJsonDocument::Compact)))
        .exec();
    // Advanced together with each inserted row, so it matches the number of rows stored since
    // forgetLines last reset it.
    store.setValue(kOperationCount, store.intValue(kOperationCount, 0) + 1);
}

void forgetLines(Store &store)
{
    store.statement("DELETE FROM receipt_lines").exec();
    store.setValue(kOperationCount, 0);
}

void forgetReceipt(Store &store)
{
    forgetLines(store);
    // Set to -1 rather than removed, because isOpen treats -1 as no receipt.
    store.setValue(kType, kNoReceipt);
    store.removeValue(kCorrection);
    store.removeValue(kOperator);
    store.removeValue(kOpened);
    store.removeValue(kTapeStart);
}

bool isItemLine(LineKind kind) { return kind == LineKind::Item || kind == LineKind::Storno; }

// Checks a line against the receipt it goes into and completes its amount.
int checkLine(const std::vector<Line> &lines, Line *line)
{
    // With kMaxLines lines already kept, the next line is refused.
    if (int(lines.size()) >= kMaxLines)
        return kResultTooManyLines;
    if (line->department < 0 || line->department > kMaxDepartment)
        return kResultDepartmentOverflow;
    // Rate 0 stands for a line without VAT; any other rate must be a known one.
    if (line->vatRate != 0 && !vat::isRate(line->vatRate))
        return kResultBadParameters;
    // An over-long name is cut to length, not refused.
    line->name = line->name.left(kMaxNameLength);

    if (isItemLine(line->kind)) {
        if (line->price < 0)
            return kResultBadParameters;
        if (line->price > money::kMaxAmount)
            return kResultPriceOverflow;
        // The price is rounded only after the overflow check has passed.
        line->price = money::roundToKopeck(line->price);
        if (line->quantity <= 0 || line->quantity > money::kMaxQuantityCount)
            return kResultQuantityOverflow;
        // A given amount replaces price × quantity; only its range is checked.
        if (line->amountGiven) {
            if (line->amount < 0 || line->amount > money::kMaxAmount)
                return kResultBadParameters;
            line->amount = money::roundToKopeck(line->amount);
        } else {
            const std::optional<Money> amount = money::extend(line->price, line->quantity);
            // An empty result from money::extend is refused as a multiply overflow.
            if (!amount)
                return kResultMultiplyOverflow;
            line->amount = *amount;
        }
    } else {
        // Discounts, charges and their stornos carry no quantity and need a positive amount.
        line->quantity = 0;
        if (line->amount <= 0 || line->amount > money::kMaxAmount)
            return kResultBadParameters;
        line->amount = money::roundToKopeck(line->amount);
    }

    const Totals sums = totalsOf(lines);
    switch (line->kind) {
    case LineKind::Item:
    case LineKind::Charge: break;
    case LineKind::Storno:
        // A storno may not exceed what its department holds: with 100.00 in department 3, a storno
        // of 150.00 there is refused.
        if (sums.departments[size_t(line->department)] < line->amount)
            return kResultNotEnoughInDepartment;
        break;
    case LineKind::StornoDiscount:
        if (sums.discounts < line->amount)
            return kResultNegativeDiscounts;
        break;
    case LineKind::StornoCharge:
        if (sums.charges < line->amount)
            return kResultNegativeCharges;
        break;
    case LineKind::Discount: break;
    }
    // A subtracting line may not take the total below zero: with a total of 50.00, a discount of
    // 60.00 is refused.
    if (lineSign(line->kind) < 0 && sums.total() < line->amount)
        return kResultNegativeTotal;
    // The total after adding this line must still fit the largest amount.
    const Money total = sums.total() + lineSign(line->kind) * line->amount;
    if (total > money::kMaxAmount)
        return kResultTotalOverflow;
    return 0;
}

// The registered tax system to put into the receipt: the one asked for, or the first one
// registered when none is asked for.
int taxSystemFor(Store &store, int asked, int *system)
{
    const std::optional<fn::Registration> reg = fn::lastRegistration(store);
    const int registered = reg ? reg->taxType : 0;
    if (asked == 0) {
        *system = registered & -registered; // the lowest bit set
        return 0;
    }
    // Exactly one bit within a byte: 3 is refused, and 4 is accepted if it was registered.
    if (asked < 0 || asked > 0xFF || std::popcount(unsigned(asked)) != 1)
        return kResultBadParameters;
    if (!(registered & asked))
        return kResultNotAsRegistered;
    *system = asked;
    return 0;
}

} // namespace

// --- types -------------------------------------------------------------------------------------

std::optional<Type> typeFromCode(int code)
{
    if (code < 0 || code >= kTypeCount)
        return std::nullopt;
    return static_cast<Type>(code);
}

std::optional<Type> typeFromCalculationSign(int sign)
{
    // The inverse of calculationSign; any sign outside 1..4 gives nothing.
    switch (sign) {
    case 1: return Type::Sale;
    case 2: return Type::ReturnSale;
    case 3: return Type::Buy;
    case 4: return Type::ReturnBuy;
    default: return std::nullopt;
    }
}

int calculationSign(Type type)
{
    switch (type) {
    case Type::Sale: return 1;
    case Type::ReturnSale: return 2;
    case Type::Buy: return 3;
    case Type::ReturnBuy: return 4;
    }
    return 1;
}

bool bringsMoneyIn(Type type) { return type == Type::Sale || type == Type::ReturnBuy; }

QString typeTitle(Type type)
{
    switch (type) {
    case Type::Sale: return QStringLiteral("ПРИХОД");
    case Type::Buy: return QStringLiteral("РАСХОД");
    case Type::ReturnSale: return QStringLiteral("ВОЗВРАТ ПРИХОДА");
    case Type::ReturnBuy: return QStringLiteral("ВОЗВРАТ РАСХОДА");
    }
    return QString();
}

int lineSign(LineKind kind)
{
    switch (kind) {
    case LineKind::Item:
    case LineKind::Charge:
    case LineKind::StornoDiscount: return 1;
    case LineKind::Storno:
    case LineKind::Discount:
    case LineKind::StornoCharge: return -1;
    }
    return 1;
}

Money positionTax(const Line &line)
{
    // A tax the caller gave takes precedence over the one the amount includes.
    if (line.givenTax)
        return *line.givenTax;
    return vat::taxIncluded(line.amount, line.vatRate);
}

Totals totalsOf(const std::vector<Line> &lines)
{
    Totals t;
    for (const Line &l : lines) {
        const Money signedAmount = lineSign(l.kind) * l.amount;
        switch (l.kind) {
        case LineKind::Item:
        case LineKind::Storno:
            t.items += signedAmount;
            t.departments[size_t(l.department)] += signedAmount;
            (l.kind == LineKind::Item ? t.itemCount : t.stornoCount)++;
            break;
        case LineKind::Discount:
        case LineKind::StornoDiscount:
            // Discounts are kept as a positive sum: a discount (sign -1) adds and a discount
            // storno subtracts, so 10.00 then a storno of 4.00 leaves 6.00.
            t.discounts -= signedAmount;
            if (l.kind == LineKind::Discount)
                ++t.discountCount;
            break;
        case LineKind::Charge:
        case LineKind::StornoCharge:
            t.charges += signedAmount;
            if (l.kind == LineKind::Charge)
                ++t.chargeCount;
            break;
        }
        for (int g = 1; g <= kTaxGroupCount; ++g)
            if (l.taxGroups & (1u << (g - 1)))
                t.taxTurnover[size_t(g)] += signedAmount;
        // Lines without a known rate add to no VAT turnover.
        if (vat::isRate(l.vatRate))
            t.vatTurnover[size_t(l.vatRate)] += signedAmount;
    }
    return t;
}

Money Closed::paid() const
{
    Money sum = 0;
    for (Money p : payments)
        sum += p;
    return sum;
}

// --- state -------------------------------------------------------------------------------------

void ensureSchema(Store &store)
{
    // IF NOT EXISTS leaves an existing table and its lines as they are.
    store.execute("CREATE TABLE IF NOT EXISTS receipt_lines(seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                  " kind INTEGER NOT NULL, department INTEGER NOT NULL, price INTEGER NOT NULL,"
                  " quantity INTEGER NOT NULL, amount INTEGER NOT NULL, amount_given INTEGER NOT NULL,"
                  " tax_groups INTEGER NOT NULL, vat_rate INTEGER NOT NULL, given_tax INTEGER,"
                  " payment_method INTEGER NOT NULL, subject INTEGER NOT NULL, name TEXT NOT NULL,"
                  " ware_code INTEGER NOT NULL, excise_code INTEGER NOT NULL, barcode TEXT NOT NULL, extra TEXT)");
}

// A receipt is open while its fiscal storage document is: one the storage dropped (a cancel of
// its document, a reset of the register) is gone with it.
bool isOpen(Store &store)
{
    if (store.intValue(kType, kNoReceipt) == kNoReceipt)
        return false;
    const bool correction = store.intValue(kCorrection, 0) != 0;
    // The storage code expected depends on whether the receipt was opened as a correction.
    return fn::openDocument(store) == fn::openCodeForReceipt(correction ? fn::kDocCorrectionReceipt : fn::kDocReceipt);
}

std::optional<Receipt> openReceipt(Store &store)
{
    if (!isOpen(store))
        return std::nullopt;
    Receipt r;
    r.type = static_cast<Type>(store.intValue(kType));
    r.correction = store.intValue(kCorrection, 0) != 0;
    r.operatorNumber = int(store.intValue(kOperator));
    // A missing opening time reads as 0.0 and is converted like any other.
    r.opened = fromTDateTime(store.value(kOpened, 0.0).toDouble());
    r.lines = storedLines(store);
    return r;
}

// --- operations --------------------------------------------------------------------------------

namespace {

// True when the open document has the tag, sent for the document as a whole.
bool hasDocumentTag(Store &store, int number)
{
    // Only tags sent for the whole document count; a position's tag with the same number does not.
    for (const KeptTag &k : keptTags(store, openDocumentNumber(store)))
        if (k.tag == number && k.scope == TagScope::Document)
            return true;
    return false;
}

} // namespace

int readyForDocument(Context &c)
{
    if (fn::openDocument(c.store) != fn::kOpenNone || fn::lifeState(c.store) != fn::kLifeFiscal)
        return fn::kResultOtherState;
    // With no open session, one is opened and its result returned, so success gives 0 and the
    // document goes ahead.
    if (!fn::session(c.store).open)
        return fn::openSession(c.store, c.profile, nullptr, c.operatorNumber);
    if (fn::registerModeFor(c.store) == kModeShiftOver24h)
        return kResultShiftOver24h;
    return 0;
}

int open(Context &c, Type type, bool correction)
{
    if (isOpen(c.store))
        return kResultReceiptOpen;
    if (int rc = readyForDocument(c))
        return rc;
    // Taken before the head prints, so the remembered copy includes the head.
    const qint64 tapeStart = printed::startOf(c.store);
    // The storage document begins before any receipt key is written; if it fails, nothing of the
    // receipt is stored.
    if (int rc = beginReceiptDocument(c.store, correction))
        return rc;
    const QDateTime now = nowToTheSecond(c.store);
    // What a receipt left behind goes; the keys of the receipt's own state are written below.
    forgetLines(c.store);
    c.store.setValue(kType, int(type));
    c.store.setValue(kCorrection, correction ? 1 : 0);
    c.store.setValue(kOperator, c.operatorNumber);
    c.store.setValue(kOpened, toTDateTime(now));
    c.store.setValue(kTapeStart, tapeStart);
    const int width = form::width(c.store, c.profile);
    printLines(c.store, form::receiptHead(c.store, c.profile, type, c.operatorNumber, fn::session(c.store).number,
                                          nextReceiptNumber(c.store), now, width));
    return 0;
}

int addLine(Context &c, Type type, Line line)
{
    if (!isOpen(c.store)) {
        // Only an item line opens a receipt by itself; a discount or charge on a closed receipt is
        // refused.
        if (line.kind != LineKind::Item)
            return kResultReceiptClosed;
        if (int rc = open(c, type))
            return rc;
    } else if (int(type) != c.store.intValue(kType)) {
        return kResultWrongOperation;
    }
    // checkLine works on this by-value copy, so the cut name and rounded amounts are stored and
    // printed while the caller's line stays unchanged.
    if (int rc = checkLine(storedAmounts(c.store), &line))
        return rc;
    storeLine(c.store, line);
    printLines(c.store, form::receiptLine(c.store, c.profile, line, form::width(c.store, c.profile)));
    return 0;
}

int addToOpen(Context &c, Line line)
{
    if (!isOpen(c.store))
        return kResultReceiptClosed;
    return addLine(c, static_cast<Type>(c.store.intValue(kType)), std::move(line));
}

int subtotal(Context &c, Money *total)
{
    if (!isOpen(c.store))
        return kResultReceiptClosed;
    *total = totalsOf(storedAmounts(c.store)).total();
    printLines(c.store, form::subtotalLines(*total, form::width(c.store, c.profile)));
    return 0;
}

int close(Context &c, const Closing &closing, Closed *out)
{
    const std::optional<Receipt> receipt = openReceipt(c.store);
    if (!receipt)
        return kResultReceiptClosed;

    Closed r;
    r.type = receipt->type;
    r.correction = receipt->correction;
    r.operatorNumber = receipt->operatorNumber;
    r.lines = receipt->lines;
    r.totals = totalsOf(r.lines);

    // The receipt's own discount and charge, then the rounding.
    if (closing.discountPercent < 0 || closing.discountPercent >= money::kMaxPercent || closing.discountValue < 0
        || closing.discountValue > money::kMaxAmount || closing.chargeValue < 0 || closing.chargeValue > money::kMaxAmount
        || closing.rounding < 0 || closing.rounding >= money::kRouble)
        return kResultBadParameters;
    const Money subtotal = r.totals.total();
    r.receiptDiscount = money::percentOf(subtotal, closing.discountPercent) + money::roundToKopeck(closing.discountValue);
    r.receiptCharge = money::roundToKopeck(closing.chargeValue);
    r.rounding = money::roundToKopeck(closing.rounding);
    // Example: subtotal 100.00, discount 5.00, charge 2.00 and rounding 0.50 give 96.50.
    r.total = subtotal - r.receiptDiscount + r.receiptCharge - r.rounding;
    if (r.total < 0)
        return kResultNegativeTotal;
    if (r.total > money::kMaxAmount)
        return kResultTotalOverflow;

    // Payments: enough in all, the change only out of cash, the drawer able to pay out.
    for (size_t p = 0; p < r.payments.size(); ++p) {
        const Money amount = closing.payments[p];
        if (amount < 0 || amount > money::kMaxAmount)
            return kResultBadParameters;
        r.payments[p] = money::roundToKopeck(amount);
    }
    const Money paid = r.paid();
    if (paid < r.total)
        return kResultNotEnoughPaid;
    // Payment 0 is cash, and the change comes only out of it: with a total of 100.00, cash 50.00
    // and a card 60.00 give 10.00 change, but a card of 120.00 alone is refused.
    if (paid - r.payments[0] > r.total)
        return kResultCashlessAboveTotal;
    r.change = paid - r.total;
    // For a receipt that pays money out, the cash it takes must be in the drawer.
    if (!bringsMoneyIn(r.type) && r.cashTaken() > totals::cashInDrawer(c.store))
        return kResultNotEnoughCash;

    // Taxes: the receipt's discount and charge fall on the tax groups the close names.
    r.taxTurnover = r.totals.taxTurnover;
    for (int g = 1; g <= kTaxGroupCount; ++g) {
        if (closing.discountTaxGroups & (1u << (g - 1)))
            r.taxTurnover[size_t(g)] += r.receiptCharge - r.receiptDiscount;
        r.taxes[size_t(g)] = money::includedTax(r.taxTurnover[size_t(g)], form::taxGroupRate(c.store, c.profile, g));
    }
    // VAT by rate: the sum of its positions' taxes, each rounded to the kopeck on its own (the
    // tax the caller gave for the position, or the one its amount includes), so that the receipt's
    // sum is what its positions say; a sum the close gives for the rate stands instead.
    std::array<Money, kVatRateCount + 1> positionTaxes{};
    for (const Line &l : r.lines)
        if (vat::isRate(l.vatRate))
            positionTaxes[size_t(l.vatRate)] += lineSign(l.kind) * positionTax(l);
    for (int rate = 1; rate <= kVatRateCount; ++rate) {
        const Money given = closing.givenVat[size_t(rate)];
        // A given sum of 0 counts as none given, so the positions' sum is used.
        r.vat[size_t(rate)] = given != 0 ? money::roundToKopeck(given) : positionTaxes[size_t(rate)];
    }
    // The tax system is checked only after all sums, but still before anything is printed.
    if (int rc = taxSystemFor(c.store, closing.taxSystem, &r.taxSystem))
        return rc;

    // A correction receipt states its kind: the caller sends 1173 before closing it.
    if (r.correction && !hasDocumentTag(c.store, fn::tag::correctionType))
        return fn::kResultMissingAttributes;

    const int width = form::width(c.store, c.profile);
    // The end of the receipt is printed before it is archived, so an archive failure returns after
    // the paper already shows it.
    printLines(c.store, form::receiptEnd(c.store, c.profile, r, closing.text, width));
    if (int rc = archiveReceipt(c.store, c.profile, &r))
        return rc;
    // Booking, the next document number, remember, forget and settleMode follow in this order;
    // settleMode comes after forgetReceipt so the mode follows the storage again.
    totals::bookReceipt(c.store, r);
    totals::nextDocumentNumber(c.store);
    // The copy starts at the stored tape position, so it covers the receipt from its head to its
    // end.
    printed::remember(c.store, c.store.intValue(kTapeStart, 0));
    forgetReceipt(c.store);
    settleMode(c.store);
    if (out)
        *out = r;
    return 0;
}

int cancel(Context &c)
{
    const std::optional<Receipt> receipt = openReceipt(c.store);
    if (!receipt)
        return kResultReceiptClosed;
    // A cancelled receipt is still booked with its lines' total and uses up a document number.
    totals::bookCancelled(c.store, receipt->type, totalsOf(receipt->lines).total());
    totals::nextDocumentNumber(c.store);
    fn::cancelDocument(c.store);
    const int width = form::width(c.store, c.profile);
    printLines(c.store, {form::rule(width), form::centred(QStringLiteral("ЧЕК АННУЛИРОВАН"), width)});
    // Not remembered, so a later copy reprints the document before the cancelled receipt.
    printed::finish(c.store);
    forgetReceipt(c.store);
    settleMode(c.store);
    return 0;
}

int moveCash(Context &c, bool in, Money amount)
{
    if (isOpen(c.store))
        return kResultReceiptOpen;
    if (fn::openDocument(c.store) != fn::kOpenNone || fn::lifeState(c.store) != fn::kLifeFiscal)
        return fn::kResultOtherState;
    if (amount <= 0 || amount > money::kMaxAmount)
        return kResultBadParameters;
    amount = money::roundToKopeck(amount);
    if (!fn::session(c.store).open) {
        if (int rc = fn::openSession(c.store, c.profile, nullptr, c.operatorNumber))
            return rc;
    } else if (fn::registerModeFor(c.store) == kModeShiftOver24h) {
        return kResultShiftOver24h;
    }
    // A pay-out can't take more than the drawer holds.
    if (!in && amount > totals::cashInDrawer(c.store))
        return kResultNotEnoughCash;
    // Only a pay-in can raise the drawer past the largest amount.
    if (totals::cashInDrawer(c.store) + (in ? amount : 0) > money::kMaxAmount)
        return kResultTotalOverflow;
    // Booked before printing, so the printed drawer sum already includes this movement.
    totals::bookCash(c.store, in, amount);
    const int width = form::width(c.store, c.profile);
    printed::printServiceDocument(c.store, c.profile, in ? QStringLiteral("ВНЕСЕНИЕ") : QStringLiteral("ВЫПЛАТА"),
                                  c.operatorNumber,
                                  {form::spread(QStringLiteral("СУММА"), form::sum(amount), width),
                                   form::spread(QStringLiteral("НАЛИЧНОСТЬ В КАССЕ"), form::sum(totals::cashInDrawer(c.store)), width)});
    return 0;
}

int repeatLastDocument(Context &c)
{
    if (isOpen(c.store))
        return kResultReceiptOpen;
    // Refused while a receipt is open, so a copy never prints into a receipt.
    return printed::printCopy(c.store, c.profile) ? 0 : kResultNothingToRepeat;
}

} // namespace emu::receipt
