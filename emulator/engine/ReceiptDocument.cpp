#include "emulator/engine/ReceiptDocument.h"

#include "emulator/engine/FiscalDocumentBuilder.h"
#include "emulator/store/Store.h"

#include <map>
#include <tuple>

namespace emu::receipt {

namespace {

constexpr int kAdvanceType = 14;
constexpr int kCreditType = 15;
constexpr int kCounterProvisionType = 16;
// Tax groups 1..4 of the older receipts stand for the VAT rates of the same number.
constexpr int kGroupsWithVatRates = 4;

// A position of the document and the receipt's operation (1-based line number) that tags sent
// for "the current position" were bound to.
struct Position {
    Line line;
    int operation = 0;
};

// The receipt's positions: items less the stornos of the same goods (name, price, department,
// taxes); what a storno of other goods takes away shows in the receipt's total only. A
// fiscal-storage position (one with a VAT rate) stands alone: it carries its own sign, method
// and the tags bound to it, so two alike are still two positions.
std::vector<Position> positionsOf(const std::vector<Line> &lines)
{
    using Key = std::tuple<QString, Money, int, int, int, int>;
    std::map<Key, Position> net;
    std::vector<Key> order;
    for (int n = 0; n < int(lines.size()); ++n) {
        const Line &line = lines[size_t(n)];
        if (line.kind != LineKind::Item && line.kind != LineKind::Storno)
            continue;
        const int own = line.vatRate != 0 ? n + 1 : 0;
        const Key key{line.name, line.price, line.department, line.taxGroups, line.vatRate, own};
        auto it = net.find(key);
        if (it == net.end()) {
            Position first{line, n + 1};
            first.line.quantity = 0;
            first.line.amount = 0;
            it = net.emplace(key, first).first;
            order.push_back(key);
        }
        const int sign = lineSign(line.kind);
        it->second.line.quantity += sign * line.quantity;
        it->second.line.amount += sign * line.amount;
    }
    std::vector<Position> positions;
    for (const Key &key : order)
        if (net[key].line.amount > 0 && net[key].line.quantity > 0)
            positions.push_back(net[key]);
    return positions;
}

fn::Receipt storageReceipt(const Closed &r)
{
    fn::Receipt out;
    out.docType = r.correction ? fn::kDocCorrectionReceipt : fn::kDocReceipt;
    out.operationType = calculationSign(r.type);
    out.taxSystem = r.taxSystem;
    for (const auto &[line, operation] : positionsOf(r.lines)) {
        fn::ReceiptPosition p;
        p.operation = operation;
        p.name = line.name.left(kMaxNameLength);
        p.price = line.price;
        p.quantity = double(line.quantity) / double(money::kQuantityUnit);
        p.amount = line.amount;
        p.vatRate = line.vatRate;
        if (line.givenTax)
            p.vat = *line.givenTax;
        p.paymentMethod = line.paymentMethod;
        p.paymentObject = line.subject;
        p.measure = line.measure;
        p.numerator = line.numerator;
        p.denominator = line.denominator;
        out.positions << p;
    }
    out.total = r.total;
    out.cash = r.cashTaken();
    for (int type = 2; type < kAdvanceType; ++type)
        out.cashless += r.payments[size_t(type - 1)];
    out.prepaid = r.payments[kAdvanceType - 1];
    out.postpaid = r.payments[kCreditType - 1];
    out.counterProvision = r.payments[kCounterProvisionType - 1];
    // VAT by rate: the tax, or for the rates without one the amount it covers.
    for (int rate = 1; rate <= kVatRateCount && rate <= fn::kVatCodes; ++rate) {
        const bool untaxed = !vat::isTaxed(rate);
        qint64 sum = untaxed ? r.totals.vatTurnover[size_t(rate)] : r.vat[size_t(rate)];
        if (rate <= kGroupsWithVatRates)
            sum += untaxed ? r.taxTurnover[size_t(rate)] : r.taxes[size_t(rate)];
        out.vat[rate - 1] = sum;
    }
    out.operatorNumber = r.operatorNumber;
    // The receipt's own lines are on the paper already: the storage adds its fiscal trailer.
    out.print = fn::PrintForm::Trailer;
    return out;
}

} // namespace

int beginReceiptDocument(Store &store, bool correction)
{
    return fn::beginReceipt(store, correction ? fn::kDocCorrectionReceipt : fn::kDocReceipt);
}

int nextReceiptNumber(Store &store) { return fn::session(store).receiptNumber + 1; }

int archiveReceipt(Store &store, const Profile &profile, Closed *closed)
{
    fn::Document doc;
    if (int rc = fn::buildReceipt(store, profile, storageReceipt(*closed), &doc))
        return rc;
    const fn::Session s = fn::session(store);
    closed->sessionNumber = s.number;
    closed->receiptNumber = s.receiptNumber;
    closed->documentNumber = doc.number;
    closed->fiscalSign = doc.fiscalSign;
    closed->moment = doc.moment;
    return 0;
}

int archiveShiftClosing(Store &store, const Profile &profile, int operatorNumber, fn::Document *out)
{
    return fn::closeSession(store, profile, out, operatorNumber);
}

} // namespace emu::receipt
