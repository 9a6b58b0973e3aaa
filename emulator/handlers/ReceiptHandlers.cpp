// Receipts: opening, items, stornos, discounts and charges, subtotal, every way of closing,
// cancelling, cash in and out, a copy of the last document.
//
// A command reads its inputs into the receipt engine's terms (Receipt.h) and answers what the
// engine answers. Every receipt command takes the operator's password; a busy fault
// (Engine::setBusyReceipts) answers 80, or 50 for the fiscal-storage closing, and changes nothing.
#include "emulator/engine/Engine.h"
#include "emulator/engine/FiscalDocumentBuilder.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/Operators.h"
#include "emulator/engine/Receipt.h"
#include "emulator/engine/StatusState.h"
#include "emulator/engine/VatRates.h"
#include "emulator/engine/Marking.h"
#include "emulator/handlers/Handlers.h"
#include "emulator/store/Store.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;
using receipt::LineKind;
using receipt::Type;
using money::Money;

namespace {

constexpr int kResultBusy = 0x50;
constexpr int kResultStorageBusy = 50;        // the fiscal-storage closing's busy answer
constexpr int kResultNotInSubMode = 0x72;     // nothing waits for the print to go on
constexpr int kSubModeWaitingToContinue = 3;  // the printer waits for ContinuePrint

constexpr PropId kPayments[] = {PropId::Summ1,  PropId::Summ2,  PropId::Summ3,  PropId::Summ4,
                                PropId::Summ5,  PropId::Summ6,  PropId::Summ7,  PropId::Summ8,
                                PropId::Summ9,  PropId::Summ10, PropId::Summ11, PropId::Summ12,
                                PropId::Summ13, PropId::Summ14, PropId::Summ15, PropId::Summ16};
constexpr PropId kUnusedSums[] = {PropId::Summ17, PropId::Summ18, PropId::Summ19, PropId::Summ20};
constexpr PropId kTaxValues[] = {PropId::TaxValue1, PropId::TaxValue2, PropId::TaxValue3, PropId::TaxValue4,
                                 PropId::TaxValue5, PropId::TaxValue6, PropId::TaxValue7, PropId::TaxValue8,
                                 PropId::TaxValue9, PropId::TaxValue10};
constexpr PropId kTaxes[] = {PropId::Tax1, PropId::Tax2, PropId::Tax3, PropId::Tax4};
// TaxValue1..TaxValue6: the rates before those of 5 % and 7 %.
constexpr int kRatesBeforeAddedTaxes = 6;

// The operator of the command's password; 0 with the wrong-password result.
int operatorOf(Call &c, int *op)
{
    *op = operatorForPassword(c.store, c.profile, c.inInt(PropId::Password));
    return *op ? 0 : kResultWrongPassword;
}

// The context of a receipt command: the busy fault first, then the operator.
int start(Call &c, int *op, int busyCode = kResultBusy)
{
    if (c.engine.takeBusyReceipt())
        return busyCode;
    return operatorOf(c, op);
}

// Tax1..Tax4 as a set of tax groups 1..6; 0 means none.
int readTaxGroups(Call &c, quint8 *groups)
{
    *groups = 0;
    for (PropId id : kTaxes) {
        const int g = c.inInt(id);
        if (g < 0 || g > receipt::kTaxGroupCount)
            return receipt::kResultBadParameters;
        if (g > 0)
            *groups |= quint8(1u << (g - 1));
    }
    return 0;
}

int readQuantity(Call &c, int decimals, qint64 *quantity)
{
    const double q = c.inDouble(PropId::Quantity);
    if (!std::isfinite(q) || q <= 0)
        return receipt::kResultBadParameters;
    const std::optional<qint64> count = money::quantityFromDouble(q, decimals);
    if (!count) {
        // Too small to count at this many decimals, or too large to count at all.
        const std::optional<qint64> steps = money::scaledCount(q, decimals);
        return steps && *steps <= 0 ? receipt::kResultBadParameters : receipt::kResultQuantityOverflow;
    }
    *quantity = *count;
    return 0;
}

// An item line from the item inputs (price, quantity, department, taxes, ware code, name).
int readItem(Call &c, LineKind kind, int decimals, receipt::Line *line)
{
    line->kind = kind;
    line->price = c.inCurrency(PropId::Price);
    line->department = c.inInt(PropId::Department);
    line->name = c.inStr(PropId::StringForPrinting);
    if (int rc = readQuantity(c, decimals, &line->quantity))
        return rc;
    if (int rc = readTaxGroups(c, &line->taxGroups))
        return rc;
    if (c.inBool(PropId::UseWareCode)) {
        line->wareCode = c.inInt(PropId::WareCode);
        if (line->wareCode < 0)
            return receipt::kResultBadParameters;
    }
    return 0;
}

// A discount, charge or their storno: the amount in Summ1, its taxes and its text.
int readAdjustment(Call &c, LineKind kind, receipt::Line *line)
{
    line->kind = kind;
    line->amount = c.inCurrency(PropId::Summ1);
    line->department = c.inInt(PropId::Department);
    line->name = c.inStr(PropId::StringForPrinting);
    return readTaxGroups(c, &line->taxGroups);
}

int item(Call &c, Type type, int decimals)
{
    int op;
    if (int rc = start(c, &op))
        return rc;
    receipt::Line line;
    if (int rc = readItem(c, LineKind::Item, decimals, &line))
        return rc;
    receipt::Context ctx{c.store, c.profile, op};
    return receipt::addLine(ctx, type, line);
}

int sale(Call &c) { return item(c, Type::Sale, money::kQuantityDecimals); }
int saleEx(Call &c) { return item(c, Type::Sale, money::kExactQuantityDecimals); }
int buy(Call &c) { return item(c, Type::Buy, money::kQuantityDecimals); }
int returnSale(Call &c) { return item(c, Type::ReturnSale, money::kQuantityDecimals); }
int returnBuy(Call &c) { return item(c, Type::ReturnBuy, money::kQuantityDecimals); }

int storno(Call &c)
{
    int op;
    if (int rc = start(c, &op))
        return rc;
    receipt::Line line;
    if (int rc = readItem(c, LineKind::Storno, money::kQuantityDecimals, &line))
        return rc;
    receipt::Context ctx{c.store, c.profile, op};
    return receipt::addToOpen(ctx, line);
}

int adjustment(Call &c, LineKind kind)
{
    int op;
    if (int rc = start(c, &op))
        return rc;
    receipt::Line line;
    if (int rc = readAdjustment(c, kind, &line))
        return rc;
    receipt::Context ctx{c.store, c.profile, op};
    return receipt::addToOpen(ctx, line);
}

int discount(Call &c) { return adjustment(c, LineKind::Discount); }
int stornoDiscount(Call &c) { return adjustment(c, LineKind::StornoDiscount); }
int charge(Call &c) { return adjustment(c, LineKind::Charge); }
int stornoCharge(Call &c) { return adjustment(c, LineKind::StornoCharge); }

// An excisable item of the type OperationType 0..3, or the storno of one (16..19).
int excisableOperation(Call &c)
{
    int op;
    if (int rc = start(c, &op))
        return rc;
    constexpr int kStornoOffset = 16;
    const int operation = c.inInt(PropId::OperationType);
    const bool isStorno = operation >= kStornoOffset;
    const std::optional<Type> type = receipt::typeFromCode(isStorno ? operation - kStornoOffset : operation);
    if (!type || c.inInt(PropId::ExciseCode) < 0)
        return receipt::kResultBadParameters;
    receipt::Line line;
    line.kind = isStorno ? LineKind::Storno : LineKind::Item;
    line.price = c.inCurrency(PropId::Price);
    line.quantity = money::kQuantityUnit;
    line.department = c.inInt(PropId::Department);
    line.name = c.inStr(PropId::StringForPrinting);
    line.exciseCode = c.inInt(PropId::ExciseCode);
    line.barcode = c.inStr(PropId::BarCode);
    if (int rc = readTaxGroups(c, &line.taxGroups))
        return rc;
    receipt::Context ctx{c.store, c.profile, op};
    return receipt::addLine(ctx, *type, line);
}

// Measures of quantity of a position: pieces, mass, length, area, volume, energy, time, data
// and "other".
bool isMeasureUnit(int code)
{
    constexpr int kUnits[] = {0, 10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42, 50, 51, 70, 71, 72, 73, 80, 81, 82, 83, 255};
    return std::find(std::begin(kUnits), std::end(kUnits), code) != std::end(kUnits);
}

// A whole number of the fraction, written in decimal digits only.
std::optional<quint64> fractionPart(const QString &text)
{
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    return ok && value > 0 ? std::optional<quint64>(value) : std::nullopt;
}

// A fraction of a package sold as a position (marked goods sold in parts): one unit in the
// quantity, the amount the fraction of the price. The part is at most the whole package.
int readFraction(Call &c, receipt::Line *line)
{
    const std::optional<quint64> numerator = fractionPart(c.inStr(PropId::Numerator));
    const std::optional<quint64> denominator = fractionPart(c.inStr(PropId::Denominator));
    if (!numerator || !denominator || *numerator > *denominator)
        return receipt::kResultBadParameters;
    line->numerator = *numerator;
    line->denominator = *denominator;
    line->quantity = money::kQuantityUnit;
    return 0;
}

// The part of the price the fraction is worth, to the kopeck.
Money fractionOfPrice(Money price, quint64 numerator, quint64 denominator)
{
    const long double part = static_cast<long double>(money::roundToKopeck(price)) * static_cast<long double>(numerator)
                           / static_cast<long double>(denominator);
    return money::roundToKopeck(static_cast<Money>(std::llround(part)));
}

// A position of a fiscal-storage receipt: calculation sign, VAT rate, method and subject, the
// measure of its quantity or the fraction of a package it sells.
int fnOperation(Call &c)
{
    int op;
    if (int rc = start(c, &op))
        return rc;
    const std::optional<Type> type = receipt::typeFromCalculationSign(c.inInt(PropId::CheckType));
    const int method = c.inInt(PropId::PaymentTypeSign);
    const int subject = c.inInt(PropId::PaymentItemSign);
    constexpr int kMethods = 7;
    constexpr int kSubjects = 33;
    const bool subjectOk = subject >= 1 && subject <= kSubjects && subject != 28 && subject != 29;
    const int measure = c.inInt(PropId::MeasureUnit);
    if (!type || !vat::isRate(c.inInt(PropId::Tax1)) || method < 1 || method > kMethods || !subjectOk
        || !isMeasureUnit(measure))
        return receipt::kResultBadParameters;
    receipt::Line line;
    line.kind = LineKind::Item;
    line.price = c.inCurrency(PropId::Price);
    line.department = c.inInt(PropId::Department);
    line.vatRate = c.inInt(PropId::Tax1);
    line.paymentMethod = method;
    line.subject = subject;
    line.name = c.inStr(PropId::StringForPrinting);
    line.barcode = c.inStr(PropId::BarCode);
    line.measure = measure;
    if (c.inBool(PropId::DivisionalQuantity)) {
        if (int rc = readFraction(c, &line))
            return rc;
    } else if (int rc = readQuantity(c, money::kExactQuantityDecimals, &line.quantity)) {
        return rc;
    }
    if (c.inBool(PropId::Summ1Enabled)) {
        line.amount = c.inCurrency(PropId::Summ1);
        line.amountGiven = true;
    } else if (line.denominator > 0 && line.price >= 0 && line.price <= money::kMaxAmount) {
        line.amount = fractionOfPrice(line.price, line.numerator, line.denominator);
        line.amountGiven = true;
    }
    if (c.inBool(PropId::TaxValueEnabled))
        line.givenTax = money::roundToKopeck(c.inCurrency(PropId::TaxValue));
    receipt::Context ctx{c.store, c.profile, op};
    if (int rc = receipt::addLine(ctx, *type, line))
        return rc;
    // A position of marked goods carries the code checked for it.
    return marking::sellCode(c.store, marking::codeBytes(line.barcode), subject, c.inInt(PropId::ProductAssignedStatus));
}

int correctionReceipt(Call &c, fn::CorrectionSums &sums);

int openReceipt(Call &c, bool correction)
{
    int op;
    if (int rc = start(c, &op))
        return rc;
    const std::optional<Type> type = receipt::typeFromCode(c.inInt(PropId::CheckType));
    if (!type)
        return receipt::kResultBadParameters;
    receipt::Context ctx{c.store, c.profile, op};
    return receipt::open(ctx, *type, correction);
}

// The register computes VAT at the rates of the day (22 % from 2026) whichever of the opening
// commands began the receipt: the two forms of each differ only for registers that still had the
// older rates.
int openCheck(Call &c) { return openReceipt(c, false); }
int fnOpenCheckCorrection(Call &c) { return openReceipt(c, true); }

// The storage's correction receipt begun alone, so that its grounds can be sent before the
// one-step correction builds it.
int fnBeginCorrectionReceipt(Call &c)
{
    receipt::Context ctx{c.store, c.profile, kSysAdminOperator};
    if (receipt::isOpen(c.store))
        return receipt::kResultReceiptOpen;
    if (int rc = receipt::readyForDocument(ctx))
        return rc;
    return fn::beginReceipt(c.store, fn::kDocCorrectionReceipt);
}

// The one-step correction of the older formats. Summ1 is the total; Summ2..Summ6 what it was paid
// with (cash, cashless, advance, credit, counter provision); Summ7..Summ12 the VAT sums (22 %,
// 10 %, the amount at 0 %, the amount without VAT, 22/122, 10/110) and Summ17..Summ20 those of
// 5 %, 7 %, 5/105 and 7/107 when AddTaxesEnabled.
int fnBuildCorrectionReceipt2(Call &c)
{
    constexpr PropId kSums[] = {PropId::Summ1, PropId::Summ2, PropId::Summ3, PropId::Summ4,  PropId::Summ5,  PropId::Summ6,
                                PropId::Summ7, PropId::Summ8, PropId::Summ9, PropId::Summ10, PropId::Summ11, PropId::Summ12};
    Money sums[std::size(kSums)];
    for (size_t i = 0; i < std::size(kSums); ++i) {
        sums[i] = c.inCurrency(kSums[i]);
        if (sums[i] < 0 || sums[i] > money::kMaxAmount)
            return receipt::kResultBadParameters;
    }
    fn::CorrectionSums r;
    r.total = sums[0];
    r.cash = sums[1];
    r.cashless = sums[2];
    r.prepaid = sums[3];
    r.postpaid = sums[4];
    r.counterProvision = sums[5];
    if (r.cash + r.cashless + r.prepaid + r.postpaid + r.counterProvision != r.total)
        return receipt::kResultBadParameters;
    for (int i = 0; i < 6; ++i)
        r.vat[i] = sums[6 + i];
    if (c.inBool(PropId::AddTaxesEnabled)) {
        for (int i = 0; i < int(std::size(kUnusedSums)); ++i) {
            const Money v = c.inCurrency(kUnusedSums[i]);
            if (v < 0 || v > money::kMaxAmount)
                return receipt::kResultBadParameters;
            r.vat[6 + i] = v;
        }
    }
    r.operationType = c.inInt(PropId::CalculationSign);
    r.correctionType = c.inInt(PropId::CorrectionType);
    if (r.correctionType < 0)
        return receipt::kResultBadParameters;
    return correctionReceipt(c, r);
}

// The oldest form: only the total, taken as cash, and the calculation sign in CheckType.
int fnBuildCorrectionReceipt(Call &c)
{
    fn::CorrectionSums r;
    r.total = c.inCurrency(PropId::Summ1);
    if (r.total < 0 || r.total > money::kMaxAmount)
        return receipt::kResultBadParameters;
    r.cash = r.total;
    r.operationType = c.inInt(PropId::CheckType);
    r.correctionType = 0;
    return correctionReceipt(c, r);
}

int checkSubTotal(Call &c)
{
    int op;
    if (int rc = start(c, &op))
        return rc;
    receipt::Context ctx{c.store, c.profile, op};
    Money total = 0;
    if (int rc = receipt::subtotal(ctx, &total))
        return rc;
    c.out(PropId::Summ1, total);
    return 0;
}

// The discount on the receipt in percent (DiscountOnCheck), below 100 %.
int readDiscountPercent(Call &c, receipt::Closing *closing)
{
    const std::optional<int> percent = money::percentFromDouble(c.inDouble(PropId::DiscountOnCheck));
    if (!percent || *percent >= money::kMaxPercent)
        return receipt::kResultBadParameters;
    closing->discountPercent = *percent;
    return 0;
}

// Payments Summ1..SummN, the receipt's discount and its taxes, the text: the older closings.
int readClosing(Call &c, int paymentCount, bool withTaxes, receipt::Closing *closing)
{
    for (int p = 0; p < paymentCount; ++p)
        closing->payments[size_t(p)] = c.inCurrency(kPayments[p]);
    if (int rc = readDiscountPercent(c, closing))
        return rc;
    if (withTaxes) {
        if (int rc = readTaxGroups(c, &closing->discountTaxGroups))
            return rc;
        closing->text = c.inStr(PropId::StringForPrinting);
    }
    return 0;
}

int finishClose(Call &c, int op, const receipt::Closing &closing, receipt::Closed *closed)
{
    receipt::Context ctx{c.store, c.profile, op};
    if (int rc = receipt::close(ctx, closing, closed))
        return rc;
    c.out(PropId::Change, closed->change);
    return 0;
}

int closeWith(Call &c, int paymentCount)
{
    int op;
    if (int rc = start(c, &op))
        return rc;
    receipt::Closing closing;
    if (int rc = readClosing(c, paymentCount, true, &closing))
        return rc;
    receipt::Closed closed;
    return finishClose(c, op, closing, &closed);
}

int closeCheck(Call &c) { return closeWith(c, 4); }
int closeCheckEx(Call &c) { return closeWith(c, receipt::kPaymentTypeCount); }

// The control code of a closed receipt: its fiscal sign and its document number.
QString controlCode(const receipt::Closed &closed)
{
    return QStringLiteral("%1 #%2").arg(closed.fiscalSign, 10, 10, QLatin1Char('0')).arg(closed.documentNumber, 6, 10, QLatin1Char('0'));
}

int closeCheckWithKPK(Call &c)
{
    int op;
    if (int rc = start(c, &op))
        return rc;
    receipt::Closing closing;
    if (int rc = readClosing(c, 4, true, &closing))
        return rc;
    receipt::Closed closed;
    if (int rc = finishClose(c, op, closing, &closed))
        return rc;
    c.out(PropId::KPKStr, controlCode(closed));
    return 0;
}

// The closing with an absolute discount and charge on the receipt; no taxes, no text.
int closeCheckBel(Call &c)
{
    int op;
    if (int rc = start(c, &op))
        return rc;
    receipt::Closing closing;
    if (int rc = readClosing(c, 4, false, &closing))
        return rc;
    closing.discountValue = c.inCurrency(PropId::DiscountValue);
    closing.chargeValue = c.inCurrency(PropId::ChargeValue);
    receipt::Closed closed;
    return finishClose(c, op, closing, &closed);
}

// The closing of a fiscal-storage receipt: 16 payment kinds, rounding, VAT sums, tax system.
int fnCloseCheckEx(Call &c)
{
    int op;
    if (int rc = start(c, &op, kResultStorageBusy))
        return rc;
    receipt::Closing closing;
    for (int p = 0; p < receipt::kPaymentTypeCount; ++p)
        closing.payments[size_t(p)] = c.inCurrency(kPayments[p]);
    for (PropId id : kUnusedSums)
        if (c.inCurrency(id) != 0)
            return receipt::kResultBadParameters;
    // The VAT sums the caller gives by rate (0: the register's own); those of 5 % and 7 % travel
    // only with AddTaxesEnabled.
    const int givenRates = c.inBool(PropId::AddTaxesEnabled) ? int(std::size(kTaxValues)) : kRatesBeforeAddedTaxes;
    for (int rate = 1; rate <= givenRates; ++rate) {
        const Money value = c.inCurrency(kTaxValues[rate - 1]);
        if (value == 0)
            continue;
        if (!vat::isRate(rate) || value < 0 || value > money::kMaxAmount)
            return receipt::kResultBadParameters;
        closing.givenVat[size_t(rate)] = value;
    }
    const int roundingKopecks = c.inInt(PropId::RoundingSumm);
    if (roundingKopecks < 0 || roundingKopecks >= 100)
        return receipt::kResultBadParameters;
    closing.rounding = Money(roundingKopecks) * money::kKopeck;
    closing.taxSystem = c.inInt(PropId::TaxType);
    // A receipt of positions takes no discount of its own: discounts go into the positions.
    const std::optional<int> percent = money::percentFromDouble(c.inDouble(PropId::DiscountOnCheck));
    if (!percent || *percent != 0)
        return receipt::kResultBadParameters;
    closing.text = c.inStr(PropId::StringForPrinting);
    receipt::Closed closed;
    if (int rc = finishClose(c, op, closing, &closed))
        return rc;
    c.out(PropId::DocumentNumber, static_cast<int>(closed.documentNumber));
    c.out(PropId::FiscalSign, static_cast<int>(closed.fiscalSign));
    return 0;
}

int correctionReceipt(Call &c, fn::CorrectionSums &sums)
{
    if (c.engine.takeBusyReceipt())
        return kResultStorageBusy;
    receipt::Context ctx{c.store, c.profile, kSysAdminOperator};
    if (receipt::isOpen(c.store))
        return receipt::kResultReceiptOpen;
    if (fn::openDocument(c.store) != fn::openCodeForReceipt(fn::kDocCorrectionReceipt)) {
        if (int rc = receipt::readyForDocument(ctx))
            return rc;
    }
    const int tax = c.inInt(PropId::TaxType);
    if (tax < 0 || tax > 0xFF || std::popcount(unsigned(tax)) > 1)
        return receipt::kResultBadParameters;
    sums.taxSystem = tax;
    sums.operatorNumber = kSysAdminOperator;
    fn::Document doc;
    if (int rc = fn::buildCorrection(c.store, c.profile, sums, &doc))
        return rc;
    c.out(PropId::ReceiptNumber, int(fn::session(c.store).receiptNumber));
    c.out(PropId::DocumentNumber, static_cast<int>(doc.number));
    c.out(PropId::FiscalSign, static_cast<int>(doc.fiscalSign));
    return 0;
}

int cancelCheck(Call &c)
{
    int op;
    if (int rc = start(c, &op))
        return rc;
    receipt::Context ctx{c.store, c.profile, op};
    return receipt::cancel(ctx);
}

// The administrator's cancel: the open receipt, or any other document the storage has open.
int sysAdminCancelCheck(Call &c)
{
    receipt::Context ctx{c.store, c.profile, kSysAdminOperator};
    if (receipt::isOpen(c.store))
        return receipt::cancel(ctx);
    if (fn::openDocument(c.store) == fn::kOpenNone)
        return receipt::kResultReceiptClosed;
    return fn::cancelDocument(c.store);
}

int cashIncome(Call &c, bool in)
{
    int op;
    if (int rc = start(c, &op))
        return rc;
    receipt::Context ctx{c.store, c.profile, op};
    return receipt::moveCash(ctx, in, c.inCurrency(PropId::Summ1));
}

int cashIncome(Call &c) { return cashIncome(c, true); }
int cashOutcome(Call &c) { return cashIncome(c, false); }

int repeatDocument(Call &c)
{
    int op;
    if (int rc = start(c, &op))
        return rc;
    receipt::Context ctx{c.store, c.profile, op};
    return receipt::repeatLastDocument(ctx);
}

// Printing goes on after the paper ran out; with nothing waiting the printer has nothing to do.
int continuePrint(Call &c)
{
    if (c.store.intValue(key::ecrAdvancedMode, 0) != kSubModeWaitingToContinue)
        return kResultNotInSubMode;
    c.store.setValue(key::ecrAdvancedMode, 0);
    return 0;
}

// The register sounds its buzzer; nothing else changes.
int beep(Call &) { return 0; }

constexpr HandlerEntry kEntries[] = {
    {MethodId::Sale, &sale},
    {MethodId::SaleEx, &saleEx},
    {MethodId::Buy, &buy},
    {MethodId::ReturnSale, &returnSale},
    {MethodId::ReturnBuy, &returnBuy},
    {MethodId::Storno, &storno},
    {MethodId::Discount, &discount},
    {MethodId::StornoDiscount, &stornoDiscount},
    {MethodId::Charge, &charge},
    {MethodId::StornoCharge, &stornoCharge},
    {MethodId::ExcisableOperation, &excisableOperation},
    {MethodId::FNOperation, &fnOperation},
    {MethodId::OpenCheck, &openCheck},
    {MethodId::OpenCheckNDS20, &openCheck},
    {MethodId::FNOpenCheckCorrection, &fnOpenCheckCorrection},
    {MethodId::FNOpenCheckCorrectionNDS20, &fnOpenCheckCorrection},
    {MethodId::FNBeginCorrectionReceipt, &fnBeginCorrectionReceipt},
    {MethodId::FNBuildCorrectionReceipt, &fnBuildCorrectionReceipt},
    {MethodId::FNBuildCorrectionReceipt2, &fnBuildCorrectionReceipt2},
    {MethodId::CheckSubTotal, &checkSubTotal},
    {MethodId::CloseCheck, &closeCheck},
    {MethodId::CloseCheckEx, &closeCheckEx},
    {MethodId::CloseCheckWithKPK, &closeCheckWithKPK},
    {MethodId::CloseCheckBel, &closeCheckBel},
    {MethodId::FNCloseCheckEx, &fnCloseCheckEx},
    {MethodId::CancelCheck, &cancelCheck},
    {MethodId::SysAdminCancelCheck, &sysAdminCancelCheck},
    {MethodId::CashIncome, &cashIncome},
    {MethodId::CashOutcome, &cashOutcome},
    {MethodId::RepeatDocument, &repeatDocument},
    {MethodId::ContinuePrint, &continuePrint},
    {MethodId::Beep, &beep},
};

} // namespace

HandlerTable receiptHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
