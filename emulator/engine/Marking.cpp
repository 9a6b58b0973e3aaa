/*
 * Runs the marking-code check as a state machine kept in store keys. A code enters through
 * sendItemBarcode (local check only, CodePassed) or checkItemBarcode (RequestFormed or
 * AnswerReceived). acceptCode saves the pending check to marking_results, and declineCode drops
 * it. sellCode consumes a saved result into position tags. noteReceiptArchived queues a
 * notification listing a receipt's sold codes. While the notification queue is full, the state
 * reads as Blocked.
 */
#include "emulator/engine/Marking.h"

#include "common/FiscalTlv.h"
#include "common/gs1_parser.h"
#include "driver/protocol/Wire.h"
#include "emulator/engine/FiscalNotifications.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/Tags.h"
#include "emulator/store/Store.h"

namespace emu::marking {

namespace {

const QString kState = QStringLiteral("marking.check.state");
const QString kCode = QStringLiteral("marking.check.code");
const QString kItemStatus = QStringLiteral("marking.check.itemStatus");
const QString kCheckingStatus = QStringLiteral("marking.check.checkingStatus");

// Tags of a sold code.
constexpr int kTagDocumentNumber = 1040;
constexpr int kTagMoment = 1012;
constexpr int kTagCalculationSign = 1054;
constexpr int kTagQuantity = 1023;
constexpr int kTagItem = 1059;
constexpr int kTagCode = 2000;
constexpr int kTagSoldCode = 2007;
constexpr int kTagProcessingMode = 2102;
constexpr int kTagRequestCodes = 2105;
constexpr int kTagCheckResult = 2106;
constexpr int kTagServerStatusAnswer = 2109;
constexpr int kTagAssignedStatus = 2110;
constexpr int kTagProductCode = 1162;

// Bits of a checking status (KMServerCheckingStatus, tag 2106).
constexpr int kChecked = 1 << 0;
constexpr int kSignatureGood = 1 << 1;
constexpr int kStatusChecked = 1 << 2;
constexpr int kStatusCorrect = 1 << 3;

// Kinds of a GS1 DataMatrix code (MarkingTypeEx) and recognised types (MarkingType2).
constexpr int kKind88 = 0, kKindSymmetric = 1, kKindTobacco = 2, kKind44 = 3, kKindNoMarking = 255;
constexpr int kType2Unknown = 0, kType2Short = 1, kType2Sig88 = 2, kType2Sig44 = 4, kType2CheckCode4 = 5,
              kType2NotChecked = 255;
// Local check errors (CheckItemLocalError).
constexpr int kLocalOk = 0, kLocalNotCheckable = 1, kLocalNoKey = 2, kLocalNoSignature = 3;

constexpr int kMaxItemStatus = 6;
constexpr int kPlannedForMeasure = 2, kPlannedForPart = 4; // statuses that carry quantity tags
constexpr int kServerNoAnswer = 255, kServerAnswerError = 32;
constexpr int kAnswerCorrect = 1, kAnswerIncorrect = 2;
constexpr int kRequestProcessed = 0, kCodeUnknown = 2;

// Subjects of marked goods (30 to 33).
constexpr int kSubjectExciseNoCode = 30, kSubjectCode = 33;
constexpr int kStatusUnchanged = 255;

// The storage is full once the waiting notifications reach their capacity.
bool storageFull(Store &store) { return fn::notificationsWaiting(store) >= fn::kNotificationCapacity; }

int state(Store &store)
{
    // Blocked is reported without being stored, so the stored state comes back once the queue
    // drains.
    if (storageFull(store))
        return Blocked;
    return int(store.intValue(kState, Idle));
}

// The four keys are written together so the state, code, item status and checking status stay
// consistent.
void setCheck(Store &store, int newState, const QByteArray &code, int itemStatus, int checkingStatus)
{
    store.setValue(kState, newState);
    store.setValue(kCode, code);
    store.setValue(kItemStatus, itemStatus);
    store.setValue(kCheckingStatus, checkingStatus);
}

void endCheck(Store &store)
{
    store.setValue(kState, int(Idle));
    store.removeValue(kCode);
    store.removeValue(kItemStatus);
    store.removeValue(kCheckingStatus);
}

// A new code may go on check: none waits for its accept or decline.
int readyForCode(Store &store)
{
    const int s = state(store);
    if (s == Blocked)
        return kResultBlocked;
    // A code that only passed the local check may be replaced. A RequestFormed or AnswerReceived
    // check must first be accepted or declined.
    return s == Idle || s == CodePassed ? 0 : kResultWrongSequence;
}

int savedCount(Store &store)
{
    Statement &s = store.statement("SELECT COUNT(*) FROM marking_results");
    return s.step() ? s.column(0).toInt() : 0;
}

// The check bits the storage's own check gives.
int localBits(const LocalCheck &local) { return local.result & (kChecked | kSignatureGood); }

// The value of an AI that starts at `offset` (as the parser records it), up to a separator.
QByteArray aiValue(const QByteArray &code, int offset)
{
    // The value starts two characters after the offset, past a two-character AI, and ends at a
    // group separator or at the end of the code.
    const QByteArray rest = code.mid(offset + 2);
    const qsizetype end = rest.indexOf(char(kGS1GroupSeparator));
    return end < 0 ? rest : rest.left(end);
}

// Turns each item (1059) that holds a code (2000) into a 2007 composite of the code plus 2110,
// 2106 and 1023 when present. Items without a code are skipped; unparsable TLV gives an empty
// list.
QList<TlvNode> soldCodes(const fn::Document &doc)
{
    QList<TlvNode> codes;
    const auto nodes = TlvReader::parse(doc.tlv);
    if (!nodes)
        return codes;
    for (const TlvNode &node : *nodes) {
        if (node.tag != kTagItem)
            continue;
        const TlvNode *code = node.find(kTagCode);
        if (!code)
            continue;
        TlvWriter item;
        item.addBytes(kTagCode, code->value);
        for (int tag : {kTagAssignedStatus, kTagCheckResult, kTagQuantity})
            if (const TlvNode *n = node.find(tag))
                item.addBytes(tag, n->value);
        TlvNode sold;
        sold.tag = kTagSoldCode;
        sold.value = item.data();
        codes << sold;
    }
    return codes;
}

int keptCodes(Store &store)
{
    // With no open document, no codes are counted.
    if (!isDocumentOpen(store))
        return 0;
    int n = 0;
    for (const KeptTag &t : keptTags(store, openDocumentNumber(store)))
        n += t.tag == kTagCode;
    return n;
}

// Percent to level: 49 gives 0, 79 gives 1, 85 gives 2 and 90 gives 3.
int fillLevel(int percent)
{
    if (percent < 50)
        return 0;
    if (percent < 80)
        return 1;
    return percent < 90 ? 2 : 3;
}

} // namespace

void ensureSchema(Store &store)
{
    store.execute("CREATE TABLE IF NOT EXISTS marking_results(id INTEGER PRIMARY KEY AUTOINCREMENT, code BLOB NOT NULL,"
                  " item_status INTEGER NOT NULL, checking_status INTEGER NOT NULL)");
}

QByteArray codeBytes(const QString &barCode) { return zelmar::protocol::toCp1251(barCode); }

LocalCheck checkLocally(const ServerData &data, const QByteArray &code)
{
    LocalCheck c;
    TMarkingDesc d;
    const int rc = parse_gs1(code, &d);
    // The marking type is 0 when parsing fails; the error stays kLocalNotCheckable unless a later
    // branch sets it.
    c.markingType = rc == kGS1Ok ? d.data_type : 0;
    c.error = kLocalNotCheckable;
    if (rc != kGS1Ok) {
        c.markingType2 = kType2Unknown;
        return c;
    }
    if (d.data_type != kCodeGS1DataMatrix) {
        c.markingTypeEx = kKindNoMarking;
        c.markingType2 = kType2NotChecked;
        return c;
    }
    if (d.is_crypto_tobacco) {
        c.markingTypeEx = kKindTobacco;
        c.markingType2 = kType2Short;
        return c;
    }
    if (d.is_crypto_symmetric) {
        c.markingTypeEx = kKindSymmetric;
        c.markingType2 = kType2CheckCode4;
        return c;
    }
    if (!d.is_crypto_asymmetric && d.kpkiz_sign_offset == 0) {
        c.markingTypeEx = kKindNoMarking;
        c.markingType2 = kType2NotChecked;
        return c;
    }
    // The signature is whatever follows two characters past the signature offset. A 120-character
    // code with offset 30 gives 88.
    const qsizetype signature = d.kpkiz_sign_offset ? code.size() - (d.kpkiz_sign_offset + 2) : 0;
    // Only an asymmetric code with a 44- or 88-character signature goes on to the key check;
    // anything else reports a missing signature.
    if (!d.is_crypto_asymmetric || (signature != 44 && signature != 88)) {
        c.markingTypeEx = kKind88;
        c.markingType2 = kType2Unknown;
        c.error = kLocalNoSignature;
        return c;
    }
    c.markingTypeEx = signature == 88 ? kKind88 : kKind44;
    c.markingType2 = signature == 88 ? kType2Sig88 : kType2Sig44;
    // The key is looked up by the AI value found at the identifier offset.
    if (!data.keys.contains(QString::fromLatin1(aiValue(code, d.kpkiz_id_offset)))) {
        c.error = kLocalNoKey;
        return c;
    }
    const std::optional<KnownCode> known = findCode(data, code);
    c.error = kLocalOk;
    // Only this path sets kChecked. The signature counts as good unless the server data marks the
    // code badSignature, and a code it does not know counts as good.
    c.result = kChecked | (known && known->badSignature ? 0 : kSignatureGood);
    return c;
}

int sendItemBarcode(Store &store, const QByteArray &code, LocalCheck *local)
{
    if (int rc = readyForCode(store))
        return rc;
    if (code.isEmpty())
        return kResultBadParameters;
    *local = checkLocally(serverData(store), code);
    // Nothing is sent to a server; the local bits become the checking status, with an item status
    // of 0.
    setCheck(store, CodePassed, code, 0, localBits(*local));
    return 0;
}

int checkItemBarcode(Store &store, const QByteArray &code, int itemStatus, const QByteArray &quantityTlv,
                     LocalCheck *local, OnlineCheck *online)
{
    if (int rc = readyForCode(store))
        return rc;
    const bool quantityWanted = itemStatus == kPlannedForMeasure || itemStatus == kPlannedForPart;
    // Quantity TLV is accepted only for planned statuses 2 and 4, and only as a well-formed
    // sequence; an empty one always passes.
    if (code.isEmpty() || itemStatus < 0 || itemStatus > kMaxItemStatus
        || (!quantityTlv.isEmpty() && (!quantityWanted || !TlvCodec::isSequence(quantityTlv))))
        return kResultBadParameters;
    const ServerData data = serverData(store);
    *local = checkLocally(data, code);
    *online = {};
    // On a timeout the state stays RequestFormed, with server error 255 and the local bits, so the
    // check can still be accepted or declined.
    if (data.fault == ServerFault::Timeout) {
        online->serverError = kServerNoAnswer;
        online->checkingStatus = localBits(*local);
        setCheck(store, RequestFormed, code, itemStatus, online->checkingStatus);
        return 0;
    }
    if (data.fault == ServerFault::AnswerError) {
        online->serverError = kServerAnswerError;
        // The caller is shown the server's reason, but the stored checking status keeps only the
        // local bits.
        online->checkingStatus = data.reason;
        setCheck(store, RequestFormed, code, itemStatus, localBits(*local));
        return 0;
    }
    const std::optional<KnownCode> known = findCode(data, code);
    const bool signatureGood = known && !known->badSignature;
    // A status is correct only for a known code and a nonzero item status; an empty status list
    // accepts any status.
    const bool statusCorrect = known && itemStatus != 0 && (known->statuses.isEmpty() || known->statuses.contains(itemStatus));
    int status = kChecked | kStatusChecked;
    // The signature bit comes from the local check when that ran, and otherwise from the server
    // data. Example: no local check, a known good code, item status 1 and no status list give
    // 1|2|4|8 = 15.
    if (local->result & kChecked ? (local->result & kSignatureGood) != 0 : signatureGood)
        status |= kSignatureGood;
    if (statusCorrect)
        status |= kStatusCorrect;
    TlvWriter answer;
    // The answer carries tags 2105, 2109 and 2106, in that order.
    answer.addByte(kTagRequestCodes, quint8(known ? kRequestProcessed : kCodeUnknown));
    answer.addByte(kTagServerStatusAnswer, quint8(statusCorrect ? kAnswerCorrect : kAnswerIncorrect));
    answer.addByte(kTagCheckResult, quint8(status));
    online->serverError = 0;
    online->checkingStatus = status;
    online->answer = answer.data();
    setCheck(store, AnswerReceived, code, itemStatus, status);
    return 0;
}

int acceptCode(Store &store, int *checkingStatus)
{
    const int s = state(store);
    if (s == Blocked)
        return kResultBlocked;
    if (s == Idle)
        return kResultWrongSequence;
    // Checked before the insert, so a full table leaves the check pending.
    if (savedCount(store) >= kMaxSavedResults)
        return kResultResultsFull;
    *checkingStatus = int(store.intValue(kCheckingStatus));
    // A RequestFormed check is saved like an answered one, with the bits it holds.
    store.statement("INSERT INTO marking_results(code, item_status, checking_status) VALUES(?, ?, ?)")
        .bind(1, store.value(kCode).toByteArray())
        .bind(2, store.intValue(kItemStatus))
        .bind(3, *checkingStatus)
        .exec();
    endCheck(store);
    return 0;
}

int declineCode(Store &store, int *checkingStatus)
{
    const int s = state(store);
    if (s == Blocked)
        return kResultBlocked;
    if (s == Idle)
        return kResultWrongSequence;
    *checkingStatus = int(store.intValue(kCheckingStatus));
    // Declining needs no free result slot, and nothing is saved.
    endCheck(store);
    return 0;
}

int clearResults(Store &store)
{
    store.execute("DELETE FROM marking_results");
    // Also drops any pending check, leaving the state Idle.
    endCheck(store);
    return 0;
}

WorkStatus workStatus(Store &store)
{
    WorkStatus w;
    w.checkState = state(store);
    switch (w.checkState) {
    // Each state allows a set of command bits. Blocked and unknown states allow none.
    case Idle: w.commandFlags = 1 << 0; break;
    case CodePassed: w.commandFlags = (1 << 0) | (1 << 1) | (1 << 3); break;
    case RequestFormed: w.commandFlags = (1 << 2) | (1 << 3); break;
    case AnswerReceived: w.commandFlags = 1 << 3; break;
    default: break;
    }
    w.savedResults = savedCount(store);
    w.codesInNotification = keptCodes(store);
    // The notification state is 1 while the open document already holds codes.
    w.notificationState = w.codesInNotification > 0 ? 1 : 0;
    w.storageFill = fillLevel(fn::notificationFillPercentage(store));
    w.notificationsWaiting = fn::notificationsWaiting(store);
    return w;
}

int sellCode(Store &store, const QByteArray &code, int subject, int assignedStatus)
{
    // Items outside subjects 30..33, or with no code, are not marking sales and succeed untouched.
    const bool marked = subject >= kSubjectExciseNoCode && subject <= kSubjectCode;
    if (!marked || code.isEmpty())
        return 0;
    // The oldest saved result for the code is used, so duplicates are consumed one per sale.
    Statement &find = store.statement("SELECT id, item_status, checking_status FROM marking_results WHERE code = ? ORDER BY id LIMIT 1");
    find.bind(1, code);
    if (!find.step())
        return kResultNotChecked;
    const qint64 id = find.column(0).toLongLong();
    const int planned = find.column(1).toInt();
    const int checkingStatus = find.column(2).toInt();
    // An assigned status of 0 or 255 falls back to the status planned at check time.
    const int status = assignedStatus > 0 && assignedStatus != kStatusUnchanged ? assignedStatus : planned;
    TagValue value;
    value.bytes = code;
    if (int rc = sendTag(store, TagScope::Position, kTagCode, int(TagType::ByteArray), value))
        return rc;
    // Sends 2102 as 0, then the checking result (2106) and the final status (2110). The first
    // failure returns its code and leaves the saved result in place.
    for (auto [tag, byte] : {std::pair{kTagProcessingMode, 0}, {kTagCheckResult, checkingStatus}, {kTagAssignedStatus, status}}) {
        TagValue v;
        v.intValue = byte;
        if (int rc = sendTag(store, TagScope::Position, tag, int(TagType::Byte), v))
            return rc;
    }
    // The result is deleted only after every tag has been sent, so each one serves a single sale.
    store.statement("DELETE FROM marking_results WHERE id = ?").bind(1, id).exec();
    return 0;
}

int sendItemCodeData(Store &store, int markingType, const QByteArray &gtin, const QByteArray &serial, const QByteArray &data)
{
    constexpr int kMaxProductCode = 32;
    constexpr int kGtinBytes = 6;
    if (markingType < 0 || markingType > 0xFFFF)
        return kResultBadParameters;
    QByteArray value;
    // The type comes first as two big-endian bytes, so 0x1234 gives 0x12 0x34.
    value.append(char(markingType >> 8)).append(char(markingType & 0xFF));
    if (markingType == kCodeGS1DataMatrix) {
        bool ok = false;
        const quint64 number = gtin.toULongLong(&ok);
        // A GTIN of up to 14 decimal digits is below 2^47, so it fits the six big-endian bytes
        // that follow. Empty or non-numeric text is rejected.
        if (!ok || gtin.size() > 14)
            return kResultBadParameters;
        for (int i = kGtinBytes - 1; i >= 0; --i)
            value.append(char((number >> (8 * i)) & 0xFF));
        value += serial;
    } else {
        value += data;
    }
    // The whole product code, type included, must fit in 32 bytes.
    if (value.size() > kMaxProductCode)
        return kResultBadParameters;
    TagValue v;
    v.bytes = value;
    return sendTag(store, TagScope::Position, kTagProductCode, int(TagType::ByteArray), v);
}

void noteReceiptArchived(Store &store, const fn::Document &doc)
{
    const QList<TlvNode> codes = soldCodes(doc);
    // A receipt without sold codes queues no notification.
    if (codes.isEmpty())
        return;
    TlvWriter content;
    // The content is built as 1040, 1012, then 1054 when the receipt has it, then one 2007 per
    // sold code.
    content.addUInt32(kTagDocumentNumber, doc.number);
    content.addTime(kTagMoment, doc.moment);
    const auto nodes = TlvReader::parse(doc.tlv);
    if (const TlvNode *sign = nodes ? TlvReader::find(*nodes, kTagCalculationSign) : nullptr)
        content.addBytes(kTagCalculationSign, sign->value);
    for (const TlvNode &code : codes)
        content.addBytes(code.tag, code.value);
    fn::queueNotification(store, content.data());
}

} // namespace emu::marking
