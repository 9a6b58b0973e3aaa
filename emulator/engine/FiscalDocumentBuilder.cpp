#include "emulator/engine/FiscalDocumentBuilder.h"

#include "emulator/engine/BarcodeRaster.h"
#include "emulator/engine/Clock.h"
#include "emulator/engine/FiscalDocuments.h"
#include "emulator/engine/FiscalSign.h"
#include "emulator/engine/FiscalTotals.h"
#include "emulator/engine/Marking.h"
#include "emulator/engine/Operators.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/engine/PrintMask.h"
#include "emulator/engine/Profile.h"
#include "emulator/engine/StatusState.h"
#include "emulator/engine/Tables.h"
#include "emulator/engine/Tags.h"
#include "emulator/engine/VatRates.h"
#include "emulator/store/Store.h"

#include <QSet>
#include <algorithm>
#include <optional>

namespace emu::fn {

namespace {

constexpr int kPrintWidth = 48;
constexpr int kModelWithFfdInTable10Field4 = 19;
constexpr int kTypeTwoModelWithoutField29 = 37;
constexpr int kTypeTwoModels[] = {16, 19, 20, 21, 27, 28, 29, 30, 32, 33, 34, 35, 36, 38, 39, 40, 41, 42, 45, 46};

// Fields of the fiscal storage table that documents carry.
constexpr int kFieldInn = 2;
constexpr int kFieldRnm = 3;
constexpr int kFieldUser = 7;
constexpr int kFieldCashier = 8;
constexpr int kFieldAddress = 9;
constexpr int kFieldTaxSite = 13;
constexpr int kFieldPlace = 14;
constexpr int kFieldSenderEmail = 15;

int modelParamInt(const Profile &profile, int number, int fallback)
{
    const ModelParam *p = profile.param(number);
    return p ? p->value.toInt() : fallback;
}

QString fiscalTableText(Store &store, const Profile &profile, int field)
{
    return readCell(store, profile, modelParamInt(profile, 72, 18), 1, field).toString().trimmed();
}

QDateTime now(Store &store)
{
    const QDateTime t = registerNow(store);
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

// The number and the moment of the last document of the archive.
struct LastDocument {
    quint32 number = 0;
    QDateTime moment;
};

std::optional<LastDocument> lastStored(Store &store)
{
    Statement &s = store.statement("SELECT number, moment FROM fn_documents ORDER BY number DESC LIMIT 1");
    if (!s.step())
        return std::nullopt;
    return LastDocument{static_cast<quint32>(s.column(0).toLongLong()), fromTDateTime(s.column(1).toDouble())};
}

bool signInUse(Store &store, quint32 sign)
{
    Statement &s = store.statement("SELECT 1 FROM fn_documents WHERE fiscal_sign = ? LIMIT 1");
    s.bind(1, qint64(sign));
    return s.step();
}

// The top-level tags of encoded TLVs.
QSet<int> tagsIn(const QByteArray &tlvs)
{
    QSet<int> numbers;
    if (const auto nodes = TlvReader::parse(tlvs))
        for (const TlvNode &n : *nodes)
            numbers.insert(n.tag);
    return numbers;
}

bool isReceiptType(int docType)
{
    return docType == kDocReceipt || docType == kDocStrictForm || docType == kDocCorrectionReceipt
        || docType == kDocCorrectionStrictForm;
}

// The user's data the document carries, from the last registration and the fiscal storage table,
// and its cashier; tags the document has already (`present`) are left out.
void appendUserData(TlvWriter &tags, Store &store, const Profile &profile, const DocumentDraft &draft,
                    const QSet<int> &present)
{
    const quint32 minimised = minimisationMask(store, profile);
    QSet<int> leftOut = present;
    for (auto [bit, number] : {std::pair{kLeaveOutUserName, tag::userName}, {kLeaveOutInn, tag::inn},
                               {kLeaveOutAddress, tag::address}, {kLeaveOutPlace, tag::place}})
        if (minimised & bit)
            leftOut.insert(number);
    const auto add = [&](int number, const QString &text) {
        if (!text.isEmpty() && !leftOut.contains(number))
            tags.addString(number, text);
    };
    const std::optional<Registration> reg = lastRegistration(store);
    const QString inn = reg ? reg->inn : fiscalTableText(store, profile, kFieldInn);
    const QString rnm = reg ? reg->rnm : fiscalTableText(store, profile, kFieldRnm);
    add(tag::userName, fiscalTableText(store, profile, kFieldUser));
    add(tag::inn, inn.isEmpty() ? QString() : inn.leftJustified(12, QLatin1Char(' ')));
    add(tag::address, fiscalTableText(store, profile, kFieldAddress));
    add(tag::place, fiscalTableText(store, profile, kFieldPlace));
    add(tag::rnm, rnm.isEmpty() ? QString() : rnm.leftJustified(20, QLatin1Char(' ')));
    add(tag::registerSerial, store.strValue(key::serialNumber, profile.identity.value("serialNumber").toString()));
    add(tag::fnSerial, serialNumber(store));
    // The cashier; the operator's taxpayer number goes with the operator's name only, not with a
    // cashier the caller named.
    if (!draft.cashier.isEmpty()) {
        add(tag::cashier, draft.cashier);
    } else if (draft.operatorNumber > 0) {
        add(tag::cashier, operatorName(store, profile, draft.operatorNumber));
        if (!present.contains(tag::cashier))
            add(tag::cashierInn, operatorInn(store, profile, draft.operatorNumber));
    } else {
        add(tag::cashier, fiscalTableText(store, profile, kFieldCashier));
    }
    // A receipt names the tax service's site and the sender's e-mail of the registration.
    if (isReceiptType(draft.type)) {
        if (!(minimised & kLeaveOutTaxSite))
            add(tag::taxSiteUrl, fiscalTableText(store, profile, kFieldTaxSite));
        add(tag::senderEmail, fiscalTableText(store, profile, kFieldSenderEmail));
    }
}

// The lines of a position's own attributes that a receipt prints under its own lines.
constexpr printmask::Lines kPositionLines[] = {printmask::Lines::AgentData, printmask::Lines::SupplierData,
                                               printmask::Lines::Excise,    printmask::Lines::OriginCountry,
                                               printmask::Lines::MarkCheck, printmask::Lines::Measure};

// A position's attributes the mask lets onto the paper, under the position's name; nothing
// when it has none.
std::optional<TlvNode> printedPosition(const TlvNode &position, quint32 mask)
{
    TlvNode printed = position;
    printed.children.clear();
    for (const TlvNode &child : position.children) {
        const std::optional<printmask::Lines> lines = printmask::linesOfTag(child.tag);
        if (lines && std::find(std::begin(kPositionLines), std::end(kPositionLines), *lines) != std::end(kPositionLines)
            && printmask::prints(mask, *lines))
            printed.children << child;
    }
    if (printed.children.isEmpty())
        return std::nullopt;
    for (const TlvNode &child : position.children)
        if (child.tag == tag::itemName)
            printed.children.prepend(child);
    return printed;
}

// The receipt's attributes the print mask (settings table 17, row 1, field 12) asks for, in
// the document's order: the positions' own attributes, then those a "print" bit names, less
// what a "do not print" bit keeps off; and the cashier's taxpayer number, and the cashier when
// the caller named one (the receipt's head shows the operator who opened it).
QList<TlvNode> printedAttributes(const QList<TlvNode> &nodes, quint32 mask, const QSet<int> &sentByCaller)
{
    const auto bit = [mask](int n) { return (mask >> n) & 1u; };
    const std::pair<int, bool> wanted[] = {
        {tag::cashier, sentByCaller.contains(tag::cashier)},
        {tag::cashierInn, true},
        {tag::userName, bit(0)},
        {tag::address, bit(1)},
        {tag::place, bit(2)},
        {tag::senderEmail, bit(3)},
        {tag::customerContact, bit(4)},
        {tag::taxSiteUrl, printmask::prints(mask, printmask::Lines::TaxSite)},
        {tag::shiftNumber, bit(14)},
        {tag::receiptNumber, bit(14)},
        {tag::taxSystem, bit(16)},
    };
    QList<TlvNode> printed;
    for (const TlvNode &node : nodes)
        if (node.tag == tag::item)
            if (const std::optional<TlvNode> position = printedPosition(node, mask))
                printed << *position;
    for (const TlvNode &node : nodes) {
        for (const auto &[number, on] : wanted)
            if (node.tag == number && on)
                printed << node;
        if (node.tag == tag::customerData) {
            // The buyer's name unless kept off; the buyer's INN only when asked for.
            TlvNode buyer = node;
            buyer.children.clear();
            for (const TlvNode &child : node.children)
                if ((child.tag == tag::customerName && printmask::prints(mask, printmask::Lines::BuyerName))
                    || (child.tag == tag::customerInn && bit(18)))
                    buyer.children << child;
            if (!buyer.children.isEmpty())
                printed << buyer;
        }
    }
    return printed;
}

// Module size of a receipt's QR code, in dots: a code of some 25 mm on the paper.
constexpr int kReceiptQrModule = 5;

// The receipt's QR code under its fiscal data, centred, as registers print it.
void printReceiptQr(Store &store, const Document &doc)
{
    const std::optional<QString> text = fiscalBarcode(doc, serialNumber(store));
    if (!text)
        return;
    barcode::Drawing drawing;
    drawing.symbology = barcode::Symbology::QRCode;
    drawing.module = kReceiptQrModule;
    drawing.align = 0;
    drawing.hri = 0;
    printBarcode(store, text->toLatin1(), drawing.toText());
}

// `nodes` are the document's TLVs, parsed; `sentByCaller` the tags the caller sent for it.
void printDocument(Store &store, const Profile &profile, const Document &doc, const QList<TlvNode> &nodes,
                   PrintForm form, const QSet<int> &sentByCaller)
{
    switch (form) {
    case PrintForm::None: return;
    case PrintForm::Whole: printLines(store, documentLines(doc, kPrintWidth)); break;
    case PrintForm::Trailer: {
        // The trailer: the lines of the printed form for the date, the storage, the number and
        // the sign. Those are lines of top-level tags (the tags within a composite one print
        // indented).
        static const QStringList marks = {QStringLiteral("ДАТА, ВРЕМЯ"), QStringLiteral("НОМЕР ФН"),
                                          QStringLiteral("НОМЕР ФД"), QStringLiteral("ФП")};
        QStringList trailer;
        if (isReceiptType(doc.type) && !nodes.isEmpty())
            trailer << nodeLines(printedAttributes(nodes, printmask::mask(store, profile), sentByCaller), kPrintWidth);
        trailer << headLinesStartingWith(doc.type, nodes, kPrintWidth, marks);
        printLines(store, trailer);
        break;
    }
    }
    printReceiptQr(store, doc);
    feedPaper(store, 3);
    cutPaper(store, false);
}

// A receipt counts in the storage's totals with what its tags say (FiscalTotals.h order);
// `nodes` are its TLVs, parsed (none when they did not parse).
void countInTotals(Store &store, const Document &doc, const std::optional<QList<TlvNode>> &nodes)
{
    if (!nodes)
        return;
    const auto amount = [&](int number) -> qint64 {
        for (const TlvNode &n : *nodes)
            if (n.tag == number)
                return qint64(TlvReader::toUInt(n.value)) * 100;
        return 0;
    };
    const int tags[kTotalCount] = {tag::total,    tag::cash,     tag::cashless,   tag::prepaid,
                                   tag::postpaid, tag::counterProvision, tag::vat22, tag::vat10,
                                   tag::vat22122, tag::vat10110, tag::amountVat0, tag::amountNoVat,
                                   tag::vat5,     tag::vat7,     tag::vat5105,    tag::vat7107};
    Totals t;
    t.count = 1;
    for (int i = 0; i < kTotalCount; ++i)
        t.values[size_t(i)] = tags[i] != 0 ? amount(tags[i]) : 0;
    const bool correction = doc.type == kDocCorrectionReceipt || doc.type == kDocCorrectionStrictForm;
    addToTotals(store, correction, doc.fields.value(field::operationType).toInt(), t);
}

// Numbers, dates, signs, archives and prints; keptTags are the driver's tags that go to the
// document level.
int archive(Store &store, const Profile &profile, const DocumentDraft &draft, const QByteArray &keptTags, Document *out)
{
    if (openDocument(store) != draft.openDocCode)
        return kResultOtherState;
    if (!draft.tags.ok())
        return kResultTlvTooLarge;
    if (archiveFull(store, profile))
        return kResultArchiveFull;
    const QDateTime moment = now(store);
    const std::optional<LastDocument> last = lastStored(store);
    if (last && moment < last->moment)
        return kResultBadDateTime;

    Document doc;
    doc.number = (last ? last->number : 0) + 1;
    doc.type = draft.type;
    doc.moment = moment;

    TlvWriter body;
    body.addUInt32(tag::documentNumber, doc.number);
    body.addTime(tag::moment, moment);
    const QSet<int> sentByCaller = tagsIn(keptTags);
    const QSet<int> present = tagsIn(draft.tags.data()) + sentByCaller;
    if (draft.withUserData)
        appendUserData(body, store, profile, draft, present);
    // Every document names the format it is written in.
    if (!present.contains(tag::ffdVersion))
        body.addByte(tag::ffdVersion, quint8(ffdVersion(store, profile)));
    body.addEncoded(draft.tags.data());
    if (!keptTags.isEmpty())
        body.addEncoded(keptTags);
    if (!body.ok())
        return kResultTlvTooLarge;

    const QString fnSerial = serialNumber(store);
    const QByteArray signature =
        uniqueSignature(fnSerial, body.data(), [&store](quint32 sign) { return signInUse(store, sign); });
    if (signature.isEmpty())
        return kResultFnFailure;
    body.addBytes(tag::fiscalSign, signature);
    if (!body.ok() || body.data().size() > kMaxTlvValueLength)
        return kResultTlvTooLarge;
    doc.fiscalSign = fiscalSignOf(signature);
    doc.tlv = body.data();
    const std::optional<QList<TlvNode>> nodes = TlvReader::parse(doc.tlv);
    doc.fields = nodes ? decodeFields(*nodes) : QVariantMap();

    store.statement("INSERT INTO fn_documents(number, type, moment, fiscal_sign, ofd_ticket, fields, tlv)"
                    " VALUES(?, ?, ?, ?, 0, '{}', ?)")
        .bind(1, qint64(doc.number))
        .bind(2, doc.type)
        .bind(3, toTDateTime(doc.moment))
        .bind(4, qint64(doc.fiscalSign))
        .bind(5, doc.tlv)
        .exec();
    dropKeptTags(store, store.intValue(key::openDocumentNumber, 0));
    finishOpenDocument(store);
    if (isReceiptType(doc.type)) {
        countInTotals(store, doc, nodes);
        marking::noteReceiptArchived(store, doc);
    }
    printDocument(store, profile, doc, nodes ? *nodes : QList<TlvNode>(), draft.print, sentByCaller);
    if (out)
        *out = doc;
    return 0;
}

QByteArray keptTagBytes(const QList<KeptTag> &tags, bool includePositionTags)
{
    QByteArray bytes;
    for (const KeptTag &t : tags)
        if (includePositionTags || t.scope == TagScope::Document)
            bytes += t.tlv;
    return bytes;
}

bool isTypeTwoModel(int model)
{
    for (int m : kTypeTwoModels)
        if (m == model)
            return true;
    return false;
}

// Whether the TLVs hold a tag of this number at their top level.
bool sentWith(const QByteArray &tlvs, int number)
{
    const std::optional<QList<TlvNode>> nodes = TlvReader::parse(tlvs);
    return nodes && std::any_of(nodes->begin(), nodes->end(), [number](const TlvNode &n) { return n.tag == number; });
}

void appendPosition(TlvWriter &tags, const ReceiptPosition &p, const QByteArray &keptTags, quint32 minimised, int ffd)
{
    TlvWriter item;
    if (!p.name.isEmpty())
        item.addString(tag::itemName, p.name);
    item.addAmount(tag::price, p.price);
    item.addFvln(tag::quantity, p.quantity);
    item.addAmount(tag::itemAmount, p.amount);
    // A caller who sent a tag of the position itself has the last word over what the register forms.
    const auto sentByCaller = [&](int number) { return sentWith(p.extraTags.data(), number) || sentWith(keptTags, number); };
    // The rate in the format's numbering and the position's tax: format 1.2 asks for both whatever
    // the minimisation; the older formats leave them to it (the tax only when the caller gave it,
    // or when the register is set to form it).
    const bool fullForm = ffd >= kFfd12;
    const std::optional<int> rateCode = vat::formatCode(p.vatRate);
    if (rateCode && (fullForm || !(minimised & kLeaveOutVatRate)) && !sentByCaller(tag::vatRate))
        item.addByte(tag::vatRate, quint8(*rateCode));
    const bool taxWanted = fullForm || (!(minimised & kLeaveOutItemVat) && (p.vat >= 0 || (minimised & kFormItemVat)));
    if (rateCode && taxWanted && !sentByCaller(tag::itemVat))
        item.addAmount(tag::itemVat, p.vat >= 0 ? p.vat : vat::taxIncluded(p.amount, p.vatRate));
    if (p.paymentMethod > 0)
        item.addByte(tag::paymentMethod, quint8(p.paymentMethod));
    if (p.paymentObject > 0)
        item.addByte(tag::paymentObject, quint8(p.paymentObject));
    else if (ffd == kFfd105 && !(minimised & kNoAutomaticItemKind))
        item.addByte(tag::paymentObject, 1); // goods
    if (!p.unit.isEmpty())
        item.addString(tag::unit, p.unit);
    // The measure and the fraction exist from format 1.2 on.
    if (p.measure >= 0 && fullForm && !sentByCaller(tag::measure))
        item.addByte(tag::measure, quint8(p.measure));
    if (p.denominator > 0 && fullForm && !sentByCaller(tag::fraction)) {
        TlvWriter fraction;
        fraction.addVln(tag::numerator, p.numerator).addVln(tag::denominator, p.denominator);
        item.addStlv(tag::fraction, fraction);
    }
    if (!p.extraTags.ok()) {
        tags.addStlv(tag::item, p.extraTags); // marks the receipt's tags failed
        return;
    }
    item.addEncoded(p.extraTags.data());
    if (!keptTags.isEmpty())
        item.addEncoded(keptTags);
    tags.addStlv(tag::item, item);
}

bool isCorrectionGround(int number)
{
    return number == tag::correctionDescription || number == tag::groundsDate || number == tag::groundsNumber;
}

} // namespace

int ffdVersion(Store &store, const Profile &profile)
{
    const int model = modelParamInt(profile, 32, 0);
    int code = 0;
    if (model == kModelWithFfdInTable10Field4)
        code = readCell(store, profile, 10, 1, 4).toInt();
    else if (isTypeTwoModel(model) && model != kTypeTwoModelWithoutField29)
        code = readCell(store, profile, 10, 1, 29).toInt();
    else
        code = readCell(store, profile, 17, 1, 17).toInt();
    return code <= 1 ? kFfd10 : std::min(code, kFfd12);
}

quint32 minimisationMask(Store &store, const Profile &profile)
{
    return static_cast<quint32>(readCell(store, profile, 17, 1, 28).toLongLong());
}

int buildDocument(Store &store, const Profile &profile, const DocumentDraft &draft, Document *out)
{
    const int open = openDocument(store);
    bool begunHere = false;
    if (open == kOpenNone) {
        if (int rc = beginDocument(store, draft.openDocCode))
            return rc;
        begunHere = true;
    } else if (open != draft.openDocCode) {
        return kResultOtherState;
    }
    const QByteArray kept = keptTagBytes(keptTags(store, store.intValue(key::openDocumentNumber, 0)), true);
    const int rc = archive(store, profile, draft, kept, out);
    if (rc != 0 && begunHere)
        cancelDocument(store);
    return rc;
}

int buildDocument(Store &store, const Profile &profile, int openDocCode, int docType, const QVariantMap &fields,
                  Document *out)
{
    DocumentDraft draft(docType, openDocCode);
    appendFieldTags(draft.tags, fields);
    return buildDocument(store, profile, draft, out);
}

int openCodeForReceipt(int docType)
{
    switch (docType) {
    case kDocReceipt: return kOpenReceipt;
    case kDocStrictForm: return kOpenStrictForm;
    case kDocCorrectionReceipt: return kOpenCorrectionReceipt;
    case kDocCorrectionStrictForm: return kOpenCorrectionStrictForm;
    default: return kOpenNone;
    }
}

int beginReceipt(Store &store, int docType)
{
    const int code = openCodeForReceipt(docType);
    if (code == kOpenNone)
        return kResultBadParameters;
    if (lifeState(store) != kLifeFiscal || !session(store).open)
        return kResultOtherState;
    return beginDocument(store, code);
}

int buildReceipt(Store &store, const Profile &profile, const Receipt &receipt, Document *out)
{
    const int code = openCodeForReceipt(receipt.docType);
    if (code == kOpenNone || receipt.operationType < 1 || receipt.operationType > 4)
        return kResultBadParameters;
    bool begunHere = false;
    if (openDocument(store) == kOpenNone) {
        if (int rc = beginReceipt(store, receipt.docType))
            return rc;
        begunHere = true;
    } else if (openDocument(store) != code) {
        return kResultOtherState;
    }
    const auto fail = [&](int rc) {
        if (begunHere)
            cancelDocument(store);
        return rc;
    };
    if (lifeState(store) != kLifeFiscal || !session(store).open)
        return fail(kResultOtherState);

    const Session s = session(store);
    const QList<KeptTag> kept = keptTags(store, store.intValue(key::openDocumentNumber, 0));
    const bool correction = receipt.docType == kDocCorrectionReceipt || receipt.docType == kDocCorrectionStrictForm;
    const quint32 minimised = minimisationMask(store, profile);
    const int ffd = ffdVersion(store, profile);
    DocumentDraft draft(receipt.docType, code);
    draft.cashier = receipt.cashier;
    draft.operatorNumber = receipt.operatorNumber;
    draft.print = receipt.print;
    TlvWriter &t = draft.tags;
    t.addUInt32(tag::receiptNumber, quint32(s.receiptNumber + 1));
    t.addUInt32(tag::shiftNumber, quint32(s.number));
    t.addByte(tag::operationType, quint8(receipt.operationType));
    if (receipt.taxSystem > 0)
        t.addByte(tag::taxSystem, quint8(receipt.taxSystem));
    QSet<int> operations;
    for (int i = 0; i < receipt.positions.size(); ++i) {
        const int operation = receipt.positions[i].operation > 0 ? receipt.positions[i].operation : i + 1;
        operations.insert(operation);
        QByteArray positionTags;
        for (const KeptTag &k : kept)
            if (k.scope == TagScope::Position && k.position == operation)
                positionTags += k.tlv;
        appendPosition(t, receipt.positions[i], positionTags, minimised, ffd);
    }
    t.addAmount(tag::total, receipt.total);
    const std::pair<int, qint64> payments[] = {{tag::cash, receipt.cash},         {tag::cashless, receipt.cashless},
                                               {tag::prepaid, receipt.prepaid},   {tag::postpaid, receipt.postpaid},
                                               {tag::counterProvision, receipt.counterProvision}};
    // From format 1.05 on a receipt states every kind of payment, 0 included.
    for (auto [number, amount] : payments)
        if (amount != 0 || number == tag::cash || number == tag::cashless || ffd >= kFfd105)
            t.addAmount(number, amount);
    for (int code = 1; code <= kVatCodes; ++code)
        if (receipt.vat[code - 1] != 0)
            t.addAmount(vat::rate(code)->receiptTag, receipt.vat[code - 1]);
    t.addEncoded(receipt.extraTags.data());
    if (!receipt.extraTags.ok())
        return fail(kResultTlvTooLarge);

    // Position tags whose position the receipt does not have stay with the document.
    QByteArray documentTags;
    QByteArray grounds;
    bool groundsSent = false;
    for (const KeptTag &k : kept) {
        if (k.scope == TagScope::Position && operations.contains(k.position))
            continue;
        if (correction && isCorrectionGround(k.tag) && k.scope == TagScope::Document)
            grounds += k.tlv;
        else
            documentTags += k.tlv;
        groundsSent = groundsSent || k.tag == tag::correctionGrounds;
    }
    if (correction) {
        // The description, date and number of the grounds document travel inside 1174, which the
        // storage makes of them when the caller sent them one by one.
        if (!grounds.isEmpty() && !groundsSent) {
            TlvWriter inside;
            inside.addEncoded(grounds);
            t.addStlv(tag::correctionGrounds, inside);
        } else {
            documentTags += grounds;
        }
    }
    Document doc;
    if (int rc = archive(store, profile, draft, documentTags, &doc))
        return fail(rc);
    countReceipt(store);
    if (out)
        *out = doc;
    return 0;
}

int buildCorrection(Store &store, const Profile &profile, const CorrectionSums &sums, Document *out)
{
    if (sums.operationType != 1 && sums.operationType != 3)
        return kResultBadParameters;
    if (sums.correctionType > 1)
        return kResultBadParameters;
    Receipt r;
    r.docType = kDocCorrectionReceipt;
    r.operationType = sums.operationType;
    r.taxSystem = sums.taxSystem;
    r.total = sums.total;
    r.cash = sums.cash;
    r.cashless = sums.cashless;
    r.prepaid = sums.prepaid;
    r.postpaid = sums.postpaid;
    r.counterProvision = sums.counterProvision;
    std::copy(std::begin(sums.vat), std::end(sums.vat), std::begin(r.vat));
    if (sums.correctionType >= 0)
        r.extraTags.addByte(tag::correctionType, quint8(sums.correctionType));
    r.cashier = sums.cashier;
    r.operatorNumber = sums.operatorNumber;
    return buildReceipt(store, profile, r, out);
}

} // namespace emu::fn
