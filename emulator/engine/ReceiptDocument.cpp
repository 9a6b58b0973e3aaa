#include "emulator/engine/ReceiptDocument.h"

#include "emulator/engine/ReceiptForms.h"
#include "emulator/engine/Tags.h"
#include "emulator/store/Store.h"

#include <map>
#include <tuple>

namespace emu::receipt {

namespace {

// Fiscal data tags of a receipt.
namespace tag {
constexpr int kPosition = 1059;
constexpr int kName = 1030;
constexpr int kPrice = 1079;
constexpr int kQuantity = 1023;
constexpr int kPositionSum = 1043;
constexpr int kVatRate = 1199;
constexpr int kPaymentMethod = 1214;
constexpr int kSubject = 1212;
constexpr int kCash = 1031;
constexpr int kElectronic = 1081;
constexpr int kAdvance = 1215;
constexpr int kCredit = 1216;
constexpr int kCounterProvision = 1217;
constexpr int kTaxSystem = 1055;
constexpr int kCashier = 1021;
// VAT sums of the receipt, by rate 1..6: 20 %, 10 %, 0 % (turnover), no VAT (turnover),
// 20/120, 10/110.
constexpr int kVatSums[] = {1102, 1103, 1104, 1105, 1106, 1107};
} // namespace tag

constexpr int kAdvanceType = 14;
constexpr int kCreditType = 15;
constexpr int kCounterProvisionType = 16;
// Tax groups of the older receipts stand for the VAT rates of the same number.
constexpr int kGroupsWithVatTags = 4;

QByteArray tlv(int number, int type, const TagValue &value)
{
    QByteArray bytes, out;
    if (!encodeTagValue(type, value, &bytes) || !makeTlv(number, bytes, &out))
        return QByteArray();
    return out;
}

QByteArray kopecksTlv(int number, Money amount)
{
    TagValue v;
    v.vln = QString::number(money::roundToKopeck(amount < 0 ? -amount : amount) / money::kKopeck);
    return tlv(number, int(TagType::VLN), v);
}

QByteArray byteTlv(int number, int value)
{
    TagValue v;
    v.intValue = value;
    return tlv(number, int(TagType::Byte), v);
}

QByteArray textTlv(int number, const QString &text)
{
    TagValue v;
    v.text = text;
    return tlv(number, int(TagType::String), v);
}

QByteArray quantityTlv(qint64 millionths)
{
    TagValue v;
    v.fvln = double(millionths) / double(money::kQuantityUnit);
    return tlv(tag::kQuantity, int(TagType::FVLN), v);
}

// The receipt's positions: items less the stornos of the same goods (name, price, department,
// taxes); what a storno of other goods takes away shows in the receipt's total only.
std::vector<Line> positionsOf(const std::vector<Line> &lines)
{
    using Key = std::tuple<QString, Money, int, int, int>;
    std::map<Key, Line> net;
    std::vector<Key> order;
    for (const Line &line : lines) {
        if (line.kind != LineKind::Item && line.kind != LineKind::Storno)
            continue;
        const Key key{line.name, line.price, line.department, line.taxGroups, line.vatRate};
        auto it = net.find(key);
        if (it == net.end()) {
            Line first = line;
            first.quantity = 0;
            first.amount = 0;
            it = net.emplace(key, first).first;
            order.push_back(key);
        }
        const int sign = lineSign(line.kind);
        it->second.quantity += sign * line.quantity;
        it->second.amount += sign * line.amount;
    }
    std::vector<Line> positions;
    for (const Key &key : order)
        if (net[key].amount > 0 && net[key].quantity > 0)
            positions.push_back(net[key]);
    return positions;
}

int keep(Store &store, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return kResultBadParameters;
    // A whole TLV goes in as the value of its own tag: sendTag takes the tag's value.
    const int number = int(quint8(bytes[0])) | (int(quint8(bytes[1])) << 8);
    TagValue v;
    v.bytes = bytes.mid(4);
    return sendTag(store, TagScope::Document, number, int(TagType::ByteArray), v);
}

int keepReceiptTags(Store &store, const Profile &profile, const Closed &r)
{
    QList<QByteArray> tags;
    for (const Line &p : positionsOf(r.lines)) {
        QByteArray body = textTlv(tag::kName, p.name.left(kMaxNameLength)) + kopecksTlv(tag::kPrice, p.price)
            + quantityTlv(p.quantity) + kopecksTlv(tag::kPositionSum, p.amount);
        if (p.vatRate != 0)
            body += byteTlv(tag::kVatRate, p.vatRate);
        if (p.paymentMethod != 0)
            body += byteTlv(tag::kPaymentMethod, p.paymentMethod);
        if (p.subject != 0)
            body += byteTlv(tag::kSubject, p.subject);
        QByteArray position;
        makeTlv(tag::kPosition, body, &position);
        tags << position;
    }
    Money electronic = 0;
    for (int type = 2; type < kAdvanceType; ++type)
        electronic += r.payments[size_t(type - 1)];
    tags << kopecksTlv(tag::kCash, r.cashTaken()) << kopecksTlv(tag::kElectronic, electronic)
         << kopecksTlv(tag::kAdvance, r.payments[kAdvanceType - 1]) << kopecksTlv(tag::kCredit, r.payments[kCreditType - 1])
         << kopecksTlv(tag::kCounterProvision, r.payments[kCounterProvisionType - 1]);
    for (int rate = 1; rate <= int(std::size(tag::kVatSums)); ++rate) {
        const bool untaxed = vatFraction(rate).numerator == 0;
        Money sum = untaxed ? r.totals.vatTurnover[size_t(rate)] : r.vat[size_t(rate)];
        bool present = r.totals.vatTurnover[size_t(rate)] != 0;
        if (rate <= kGroupsWithVatTags && r.taxTurnover[size_t(rate)] != 0) {
            sum += untaxed ? r.taxTurnover[size_t(rate)] : r.taxes[size_t(rate)];
            present = true;
        }
        if (present)
            tags << kopecksTlv(tag::kVatSums[rate - 1], sum);
    }
    if (r.taxSystem != 0)
        tags << byteTlv(tag::kTaxSystem, r.taxSystem);
    tags << textTlv(tag::kCashier, form::operatorName(store, profile, r.operatorNumber));
    for (const QByteArray &t : tags)
        if (int rc = keep(store, t))
            return rc;
    return 0;
}

} // namespace

int nextReceiptNumber(Store &store) { return fn::session(store).receiptNumber + 1; }

int archiveReceipt(Store &store, const Profile &profile, Closed *closed)
{
    if (int rc = keepReceiptTags(store, profile, *closed))
        return rc;
    closed->sessionNumber = fn::session(store).number;
    closed->receiptNumber = nextReceiptNumber(store);
    const QVariantMap fields = {
        {fn::field::sessionNumber, closed->sessionNumber},
        {fn::field::receiptNumber, closed->receiptNumber},
        {fn::field::operationType, calculationSign(closed->type)},
        {fn::field::amount, closed->total},
    };
    fn::Document doc;
    if (int rc = fn::buildDocument(store, profile, fn::kOpenReceipt, fn::kDocReceipt, fields, &doc))
        return rc;
    fn::countReceipt(store);
    closed->documentNumber = doc.number;
    closed->fiscalSign = doc.fiscalSign;
    closed->moment = doc.moment;
    return 0;
}

int archiveShiftClosing(Store &store, const Profile &profile, fn::Document *out)
{
    return fn::closeSession(store, profile, out);
}

} // namespace emu::receipt
