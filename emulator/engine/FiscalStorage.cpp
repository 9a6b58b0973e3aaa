/*
 * Keeps the fiscal storage's state and archive in the store: state values under "fn." keys, plus
 * tables of documents, OFD tickets, totals and notifications. The service operations (opening and
 * closing shifts, calculation reports, closing fiscal mode, registration) share one pattern. A
 * begin call marks a document open and records the number it will take, a draft of tags is passed
 * to buildDocument, and the life phase, session and register mode change only after that build
 * succeeds. Documents are read back with their reported fields decoded from their TLV, and an OFD
 * ticket confirms every document up to its number. A reset or a new storage runs initialise again,
 * which empties the tables.
 */
#include "emulator/engine/FiscalStorage.h"

#include "common/RNMUtil.h"
#include "emulator/engine/Clock.h"
#include "emulator/engine/FiscalDocumentBuilder.h"
#include "emulator/engine/FiscalDocuments.h"
#include "emulator/engine/FiscalNotifications.h"
#include "emulator/engine/FiscalTotals.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/engine/Profile.h"
#include "emulator/engine/Registers.h"
#include "emulator/engine/StatusState.h"
#include "emulator/engine/Tables.h"
#include "emulator/engine/Tags.h"
#include "emulator/store/Store.h"

#include <cmath>

namespace emu::fn {

namespace {

// State keys of the storage.
const QString kLife = QStringLiteral("fn.lifeState");
// The code of the document begun now, kOpenNone when none; beginDocument refuses a second one
// while one is open.
const QString kOpenDocument = QStringLiteral("fn.openDocument");
const QString kSerial = QStringLiteral("fn.serial");
const QString kExpiry = QStringLiteral("fn.expiry");
// The session values change only after the opening or closing report has been built; the receipt
// count is reset at each opening.
const QString kSessionOpen = QStringLiteral("fn.session.open");
const QString kSessionNumber = QStringLiteral("fn.session.number");
const QString kReceiptNumber = QStringLiteral("fn.session.receipts");
// Moment of the opening report as TDateTime; registerModeFor compares it with the clock to find a
// shift older than kShiftHours.
const QString kSessionOpenedAt = QStringLiteral("fn.session.openedAt");
// Flags added to the computed warnings in status(); initialise sets them to 0.
const QString kExtraWarnings = QStringLiteral("fn.warningFlags");
const QString kOsuStatus = QStringLiteral("fn.osuStatus");
// -1: a storage that does not report the filling of its notification store.
const QString kMarkingFill = QStringLiteral("fn.markingFill");
// The register's INN as GetECRStatus reports it.
const QString kRegisterInn = QStringLiteral("inn");

// An unsent document older than this many days sets kWarnOfdTimeout.
constexpr int kOfdWaitDays = 30;
constexpr int kShiftHours = 24;

// Defaults of the storage's identity; a profile may set its own.
const char *const kDefaultSerial = "9999078900012345";
const char *const kDefaultSoftVersion = "fn v 2.20.01";
const char *const kDefaultImplementation = "ФН-1.2, исп. 36";
constexpr int kDefaultSoftType = 0; // a virtual storage is a debug storage: it can be reset
// Months added to the registration's date, or to the date of initialising, to get the expiry date.
constexpr int kDefaultValidityMonths = 36;
constexpr int kDefaultMaxRegistrations = 30;
// Capacity used by freeDocuments, archiveFull and the 99% memory warning.
constexpr qint64 kDefaultDocumentCapacity = 250000;
// Unsent TLVs count against this, in kilobytes rounded up.
constexpr qint64 kDefaultOfdCapacityKb = 512;
constexpr int kDefaultOsuStatus = 0;

// The profile's identity value under the key, else the fallback.
int profileInt(const Profile &profile, const char *key, int fallback)
{
    return profile.id(QString::fromLatin1(key), fallback).toInt();
}

QString profileStr(const Profile &profile, const char *key, const char *fallback)
{
    return profile.id(QString::fromLatin1(key), QString::fromUtf8(fallback)).toString();
}

// The register's clock cut to whole seconds (12:30:45.678 becomes 12:30:45); the status and the
// register mode are decided on this value.
QDateTime now(Store &store)
{
    const QDateTime t = registerNow(store);
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}


// Columns follow the SELECT lists in this file. Column 5, the stored fields, is not read; the
// reported fields are decoded from the TLV in column 6 instead.
Document documentFromRow(Statement &s)
{
    Document d;
    d.number = static_cast<quint32>(s.column(0).toLongLong());
    d.type = s.column(1).toInt();
    d.moment = fromTDateTime(s.column(2).toDouble());
    d.fiscalSign = static_cast<quint32>(s.column(3).toLongLong());
    d.ofdTicket = s.column(4).toLongLong() != 0;
    d.tlv = s.column(6).toByteArray();
    d.fields = decodeFields(d.tlv);
    return d;
}

// An exact comparison, unlike the bit tests on kLifeFiscalOpened and kLifeFiscalClosed elsewhere.
bool lifeIs(Store &store, int life) { return lifeState(store) == life; }

// The fiscal storage table's number in this model (the model parameter names it).
int fiscalTable(const Profile &profile)
{
    // Model parameter 72 names the table; without that parameter the table is 18.
    const ModelParam *p = profile.param(72);
    return p ? p->value.toInt() : 18;
}

void writeFiscalTable(Store &store, const Profile &profile, int field, const QVariant &value)
{
    // The storage's values are kept in row 1 of that table, one field each.
    writeCell(store, profile, fiscalTable(profile), 1, field, value);
}

} // namespace

void ensureSchema(Store &store)
{
    store.execute("CREATE TABLE IF NOT EXISTS fn_documents("
                  " number INTEGER PRIMARY KEY,"
                  " type INTEGER NOT NULL,"
                  " moment REAL NOT NULL,"     // days since 1899-12-30, the register's local time
                  " fiscal_sign INTEGER NOT NULL,"
                  " ofd_ticket INTEGER NOT NULL DEFAULT 0,"
                  " fields TEXT NOT NULL DEFAULT '{}',"
                  " tlv BLOB)");
    store.execute("CREATE INDEX IF NOT EXISTS fn_documents_sign ON fn_documents(fiscal_sign)");
    // The registration reports among the documents: the last one is read for every document
    // that carries the user's data. Other documents take no entry.
    store.execute("CREATE INDEX IF NOT EXISTS fn_documents_registrations ON fn_documents(number) WHERE type IN (1, 11)");
    // One ticket per document number; acceptTicket replaces an earlier ticket of the same number.
    store.execute("CREATE TABLE IF NOT EXISTS fn_tickets(number INTEGER PRIMARY KEY, moment REAL NOT NULL,"
                  " operator_sign BLOB NOT NULL)");
    // The totals and notification tables are created here too, so a store prepared by
    // ensureSchema, as exportStorage prepares its target, holds every table that exportStorage
    // copies.
    ensureTotalsSchema(store);
    ensureNotificationSchema(store);
}

void initialise(Store &store, const Profile &profile)
{
    // Empties the archive, tickets, totals and notifications, then sets each state value; a fresh
    // storage, a reset and a replaced storage all start here.
    store.execute("DELETE FROM fn_documents");
    store.execute("DELETE FROM fn_tickets");
    clearAllTotals(store);
    clearNotifications(store);
    store.setValue(kSerial, profileStr(profile, "fnSerial", kDefaultSerial));
    store.setValue(kLife, kLifeNew);
    store.setValue(kOpenDocument, kOpenNone);
    store.setValue(kSessionOpen, 0);
    store.setValue(kSessionNumber, 0);
    store.setValue(kReceiptNumber, 0);
    store.setValue(kSessionOpenedAt, 0.0);
    store.setValue(kExtraWarnings, 0);
    store.setValue(kOsuStatus, profileInt(profile, "fnOsuStatus", kDefaultOsuStatus));
    // The expiry is counted from the register's clock now; a registration later restarts it from
    // its own moment.
    store.setValue(kExpiry, registerNow(store).date().addMonths(profileInt(profile, "fnValidityMonths", kDefaultValidityMonths))
                                .toString(Qt::ISODate));
    store.setValue(key::openDocumentNumber, 0);
    store.setValue(key::lastClosedSession, 0);
    setRegisterMode(store, kModeShiftClosed);
    // Runs last, because makeRegistered acts only on a storage whose life state is new.
    if (profile.id(QStringLiteral("fnRegistered"), false).toBool())
        makeRegistered(store, profile);
}

// --- state -------------------------------------------------------------------------------------

int lifeState(Store &store) { return int(store.intValue(kLife, kLifeNew)); }
int openDocument(Store &store) { return int(store.intValue(kOpenDocument, kOpenNone)); }
QString serialNumber(Store &store) { return store.strValue(kSerial, QString::fromLatin1(kDefaultSerial)); }
// A null QDate when no expiry was stored or the text does not parse.
QDate expiryDate(Store &store) { return QDate::fromString(store.strValue(kExpiry), Qt::ISODate); }

Session session(Store &store)
{
    Session s;
    s.number = int(store.intValue(kSessionNumber, 0));
    s.open = store.intValue(kSessionOpen, 0) != 0;
    s.receiptNumber = int(store.intValue(kReceiptNumber, 0));
    return s;
}

// Unsent documents are those without an OFD ticket; with none, unsent stays 0 and the first-unsent
// fields keep their defaults.
OfdQueue ofdQueue(Store &store)
{
    OfdQueue q;
    Statement &count = store.statement("SELECT COUNT(*) FROM fn_documents WHERE ofd_ticket = 0");
    if (count.step())
        q.unsent = count.column(0).toInt();
    Statement &first = store.statement("SELECT number, moment FROM fn_documents WHERE ofd_ticket = 0 ORDER BY number LIMIT 1");
    if (first.step()) {
        q.firstUnsentNumber = static_cast<quint32>(first.column(0).toLongLong());
        q.firstUnsentMoment = fromTDateTime(first.column(1).toDouble());
    }
    return q;
}

int registrationsDone(Store &store)
{
    // Documents of types 1 and 11 count as registrations; the partial index covers exactly these
    // rows.
    Statement &s = store.statement("SELECT COUNT(*) FROM fn_documents WHERE type IN (1, 11)");
    return s.step() ? s.column(0).toInt() : 0;
}

int registrationsLeft(Store &store, const Profile &profile)
{
    // Clamped at zero: with 30 allowed and 31 done, it gives 0, not -1.
    return std::max(0, profileInt(profile, "fnMaxRegistrations", kDefaultMaxRegistrations) - registrationsDone(store));
}

std::optional<Registration> lastRegistration(Store &store)
{
    Statement &s = store.statement("SELECT number, type, moment, fiscal_sign, ofd_ticket, fields, tlv FROM fn_documents"
                                   " WHERE type IN (1, 11) ORDER BY number DESC LIMIT 1");
    if (!s.step())
        return std::nullopt;
    // Fields missing from the document read as 0 or empty; a first registration carries no reason
    // code, so its reasonCode is 0.
    const Document d = documentFromRow(s);
    Registration r;
    r.inn = d.fields.value(field::inn).toString();
    r.rnm = d.fields.value(field::rnm).toString();
    r.innOfd = d.fields.value(field::innOfd).toString();
    r.taxType = d.fields.value(field::taxType).toInt();
    r.workMode = d.fields.value(field::workMode).toInt();
    r.workModeEx = d.fields.value(field::workModeEx).toInt();
    r.reasonCode = d.fields.value(field::reasonCode).toInt();
    r.reasonCodeEx = static_cast<quint32>(d.fields.value(field::reasonCodeEx).toLongLong());
    return r;
}

QString softVersion(const Profile &profile) { return profileStr(profile, "fnSoftVersion", kDefaultSoftVersion); }
int softType(const Profile &profile) { return profileInt(profile, "fnSoftType", kDefaultSoftType); }
QString implementation(const Profile &profile) { return profileStr(profile, "fnImplementation", kDefaultImplementation); }
int osuStatus(Store &store, const Profile &profile)
{
    // The stored value wins; the profile is read only when the key is absent.
    return int(store.intValue(kOsuStatus, profileInt(profile, "fnOsuStatus", kDefaultOsuStatus)));
}

qint64 freeDocuments(Store &store, const Profile &profile)
{
    const qint64 capacity = profile.id(QStringLiteral("fnDocumentCapacity"), kDefaultDocumentCapacity).toLongLong();
    return std::max<qint64>(0, capacity - documentCount(store));
}

bool archiveFull(Store &store, const Profile &profile)
{
    // Document numbers are distinct: an archive whose numbers span fewer than its capacity holds
    // fewer documents than that, which two look-ups of the key tell without counting the rows.
    const qint64 capacity = profile.id(QStringLiteral("fnDocumentCapacity"), kDefaultDocumentCapacity).toLongLong();
    Statement &s = store.statement("SELECT (SELECT MIN(number) FROM fn_documents), (SELECT MAX(number) FROM fn_documents)");
    if (s.step()) {
        // With no documents MIN is NULL, and an empty archive counts as full only with a capacity
        // of 0 or less.
        if (s.column(0).isNull())
            return capacity <= 0;
        // Documents 1 to 1000 with capacity 250000 span 1000 numbers, fewer than the capacity, so
        // the archive is not full and no rows are counted; only a span that reaches the capacity
        // leads to the count below.
        if (s.column(1).toLongLong() - s.column(0).toLongLong() + 1 < capacity)
            return false;
    }
    return freeDocuments(store, profile) <= 0;
}

qint64 freeOfdKilobytes(Store &store, const Profile &profile)
{
    const qint64 capacity = profile.id(QStringLiteral("fnOfdCapacityKb"), kDefaultOfdCapacityKb).toLongLong();
    Statement &s = store.statement("SELECT COALESCE(SUM(LENGTH(tlv)), 0) FROM fn_documents WHERE ofd_ticket = 0");
    const qint64 used = s.step() ? s.column(0).toLongLong() : 0;
    // Unsent bytes are rounded up to whole kilobytes: 1500 bytes take 2, which leaves 510 of 512.
    return std::max<qint64>(0, capacity - (used + 1023) / 1024);
}

int markingFillPercentage(Store &store)
{
    // A negative kMarkingFill marks a storage that does not report the fill; the key is read with
    // the default 0, so a store without it reports the percentage.
    return store.intValue(kMarkingFill, 0) < 0 ? -1 : notificationFillPercentage(store);
}

int ofdDocumentSize(Store &store)
{
    // The size of the oldest unsent document's TLV, or 0 when every document is confirmed.
    Statement &s = store.statement("SELECT LENGTH(tlv) FROM fn_documents WHERE ofd_ticket = 0 ORDER BY number LIMIT 1");
    return s.step() ? s.column(0).toInt() : 0;
}

Status status(Store &store, const Profile &profile)
{
    Status st;
    st.lifeState = lifeState(store);
    st.currentDocument = openDocument(store);
    // documentData is set only while a document is open and tags are kept for its number.
    st.documentData = st.currentDocument != kOpenNone && !keptTags(store, store.intValue(key::openDocumentNumber, 0)).isEmpty();
    st.sessionOpen = session(store).open;
    st.now = now(store);
    st.serial = serialNumber(store);
    st.lastDocumentNumber = lastDocumentNumber(store);

    // The checks below add to the stored extra flags; nothing here clears a stored flag.
    int flags = int(store.intValue(kExtraWarnings, 0));
    // Expiry warnings apply only while the fiscal-opened bit is set and the fiscal-closed bit is
    // not. Two days left set both kWarnReplaceUrgently and kWarnResourceEnding, ten days set only
    // the latter, and a past expiry gives a negative count and sets both.
    if (st.lifeState & kLifeFiscalOpened && !(st.lifeState & kLifeFiscalClosed)) {
        const qint64 daysLeft = st.now.date().daysTo(expiryDate(store));
        if (daysLeft <= 3)
            flags |= kWarnReplaceUrgently;
        if (daysLeft <= 30)
            flags |= kWarnResourceEnding;
    }
    const qint64 capacity = profile.id(QStringLiteral("fnDocumentCapacity"), kDefaultDocumentCapacity).toLongLong();
    // 99% in integers: with capacity 250000, the warning starts at 247500 documents.
    if (capacity > 0 && qint64(documentCount(store)) * 100 >= capacity * 99)
        flags |= kWarnMemoryFull;
    const OfdQueue q = ofdQueue(store);
    // Set only when strictly more than 30 days lie between the oldest unsent document and now.
    if (q.unsent > 0 && q.firstUnsentMoment.daysTo(st.now) > kOfdWaitDays)
        flags |= kWarnOfdTimeout;
    st.warningFlags = flags;
    return st;
}

// --- archive -----------------------------------------------------------------------------------

std::optional<Document> document(Store &store, quint32 number)
{
    Statement &s = store.statement("SELECT number, type, moment, fiscal_sign, ofd_ticket, fields, tlv FROM fn_documents"
                                   " WHERE number = ?");
    s.bind(1, qint64(number));
    if (!s.step())
        return std::nullopt;
    return documentFromRow(s);
}

quint32 lastDocumentNumber(Store &store)
{
    Statement &s = store.statement("SELECT COALESCE(MAX(number), 0) FROM fn_documents");
    return s.step() ? static_cast<quint32>(s.column(0).toLongLong()) : 0;
}

int documentCount(Store &store)
{
    Statement &s = store.statement("SELECT COUNT(*) FROM fn_documents");
    return s.step() ? s.column(0).toInt() : 0;
}

std::optional<QString> fiscalBarcode(const Document &doc, const QString &fnSerial)
{
    // Only receipts, strict-form documents and their corrections get a barcode string.
    switch (doc.type) {
    case kDocReceipt:
    case kDocStrictForm:
    case kDocCorrectionReceipt:
    case kDocCorrectionStrictForm: break;
    default: return std::nullopt;
    }
    // The amount is kept in units of 1/10000 (Currency) and printed with two decimals, so
    // 123450000 gives 12345.00; the moment is printed to the minute as yyyyMMddTHHmm.
    const qint64 amount = doc.fields.value(field::amount).toLongLong();
    return QStringLiteral("t=%1&s=%2&fn=%3&i=%4&fp=%5&n=%6")
        .arg(doc.moment.toString(QStringLiteral("yyyyMMddTHHmm")))
        .arg(QString::number(double(amount) / 10000.0, 'f', 2))
        .arg(fnSerial)
        .arg(doc.number)
        .arg(doc.fiscalSign)
        .arg(doc.fields.value(field::operationType).toInt());
}

void confirmByOfd(Store &store, quint32 number)
{
    // A ticket confirms every document numbered up to it, not only its own.
    store.statement("UPDATE fn_documents SET ofd_ticket = 1 WHERE number <= ?").bind(1, qint64(number)).exec();
    // After fiscal mode is closed, the life state becomes kLifeClosed once the OFD has confirmed
    // the last unsent document.
    if (lifeIs(store, kLifePostFiscal) && ofdQueue(store).unsent == 0)
        store.setValue(kLife, kLifeClosed);
}

std::optional<Ticket> ticket(Store &store, quint32 number)
{
    Statement &s = store.statement("SELECT moment, operator_sign FROM fn_tickets WHERE number = ?");
    s.bind(1, qint64(number));
    if (!s.step())
        return std::nullopt;
    Ticket t;
    t.number = number;
    t.moment = fromTDateTime(s.column(0).toDouble());
    t.operatorSign = s.column(1).toByteArray();
    return t;
}

void acceptTicket(Store &store, const Ticket &t)
{
    // INSERT OR REPLACE: a second ticket for the same number replaces the first, and the documents
    // are confirmed either way.
    store.statement("INSERT OR REPLACE INTO fn_tickets(number, moment, operator_sign) VALUES(?, ?, ?)")
        .bind(1, qint64(t.number))
        .bind(2, toTDateTime(t.moment))
        .bind(3, t.operatorSign)
        .exec();
    confirmByOfd(store, t.number);
}

// --- documents ---------------------------------------------------------------------------------

int registerModeFor(Store &store)
{
    // Priority: an open document hides the shift state, then comes a closed shift, then an open
    // shift. An open shift is over 24 hours when it was opened more than 86400 seconds ago, so
    // 86401 seconds is over and 86400 is not.
    if (openDocument(store) != kOpenNone)
        return kModeDocumentOpen;
    if (!session(store).open)
        return kModeShiftClosed;
    const QDateTime opened = fromTDateTime(store.value(kSessionOpenedAt, 0.0).toDouble());
    return opened.secsTo(now(store)) > qint64(kShiftHours) * 3600 ? kModeShiftOver24h : kModeShiftOpen;
}

QDateTime sessionOpenedAt(Store &store)
{
    // An invalid QDateTime while no shift is open.
    if (!session(store).open)
        return {};
    return fromTDateTime(store.value(kSessionOpenedAt, 0.0).toDouble());
}

void setRegisterMode(Store &store, int mode)
{
    // previousMode is written only when the mode changes, so repeated calls with the same mode
    // keep the mode from before; an absent mode counts as kModeShiftClosed.
    const std::optional<QVariant> stored = store.storedValue(key::ecrMode);
    const int current = stored ? int(stored->toLongLong()) : kModeShiftClosed;
    if (current != mode)
        store.setValue(key::previousMode, current);
    // A mode stored already as it is stays as it is.
    if (!stored || stored->typeId() != QMetaType::LongLong || current != mode)
        store.setValue(key::ecrMode, mode);
}

void refreshShiftMode(Store &store)
{
    // Only moves an open shift to over-24h. Any other stored mode is left alone, including a
    // document open during an overdue shift.
    if (store.intValue(key::ecrMode, kModeShiftClosed) == kModeShiftOpen && registerModeFor(store) == kModeShiftOver24h)
        setRegisterMode(store, kModeShiftOver24h);
}

int beginDocument(Store &store, int openDocCode)
{
    // A second begin while a document is open fails with kResultOtherState and leaves the open one
    // as it is.
    if (openDocument(store) != kOpenNone)
        return kResultOtherState;
    store.setValue(kOpenDocument, openDocCode);
    // The number the next document will take; the kept tags of the open document are looked up by
    // it.
    store.setValue(key::openDocumentNumber, qint64(lastDocumentNumber(store)) + 1);
    setRegisterMode(store, kModeDocumentOpen);
    return 0;
}

void finishOpenDocument(Store &store)
{
    store.setValue(kOpenDocument, kOpenNone);
    store.setValue(key::openDocumentNumber, 0);
    // The mode is recomputed after the open-document code is cleared, so registerModeFor sees the
    // shift state rather than kModeDocumentOpen.
    setRegisterMode(store, registerModeFor(store));
}

int cancelDocument(Store &store)
{
    // With nothing open, returns 0 without touching anything.
    if (openDocument(store) == kOpenNone)
        return 0;
    // Drops the tags kept for the open document before its number is reset to 0.
    dropKeptTags(store, store.intValue(key::openDocumentNumber, 0));
    finishOpenDocument(store);
    return 0;
}

int countReceipt(Store &store)
{
    // Counts receipts within the session; openSession resets the count to 0, so the first receipt
    // of a shift gets 1.
    const int number = int(store.intValue(kReceiptNumber, 0)) + 1;
    store.setValue(kReceiptNumber, number);
    return number;
}

// --- the service operations --------------------------------------------------------------------

namespace {

// The storage's warning flags as the tags of a shift report.
void appendWarningTags(TlvWriter &tags, Store &store, const Profile &profile)
{
    // Recomputes the whole status for its flags, then writes each warning as a byte 0 or 1.
    const int flags = status(store, profile).warningFlags;
    tags.addByte(tag::resourceExhausted, (flags & kWarnResourceEnding) ? 1 : 0);
    tags.addByte(tag::replaceUrgently, (flags & kWarnReplaceUrgently) ? 1 : 0);
    tags.addByte(tag::memoryFull, (flags & kWarnMemoryFull) ? 1 : 0);
    tags.addByte(tag::ofdTimeout, (flags & kWarnOfdTimeout) ? 1 : 0);
}

void appendVersionTags(TlvWriter &tags, Store &store, const Profile &profile)
{
    const int ffd = ffdVersion(store, profile);
    tags.addString(tag::registerVersion, profile.identity.value("firmwareVersion").toString());
    tags.addByte(tag::registerFfd, quint8(ffd));
    // The storage's FFD is always tagged as kFfd12; the register's FFD and the document's FFD are
    // tagged as ffdVersion gives them.
    tags.addByte(tag::storageFfd, quint8(kFfd12));
    tags.addByte(tag::ffdVersion, quint8(ffd));
}

void appendUnsentTags(TlvWriter &tags, Store &store, bool withNumber)
{
    const OfdQueue q = ofdQueue(store);
    tags.addUInt32(tag::unsentCount, quint32(q.unsent));
    // The first-unsent date is added only when some document is unsent, and its number only when
    // withNumber is set (the calculation report).
    if (q.unsent > 0) {
        if (withNumber)
            tags.addUInt32(tag::firstUnsentNumber, q.firstUnsentNumber);
        tags.addTime(tag::firstUnsentDate, q.firstUnsentMoment);
    }
}

int documentsInShift(Store &store)
{
    Statement &s = store.statement("SELECT COUNT(*) FROM fn_documents"
                                   " WHERE number >= (SELECT COALESCE(MAX(number), 0) FROM fn_documents WHERE type = 2)");
    return s.step() ? s.column(0).toInt() : 0;
}

} // namespace

int beginOpenSession(Store &store)
{
    // Opening a shift needs the life state to be exactly kLifeFiscal and no shift to be open.
    if (!lifeIs(store, kLifeFiscal) || session(store).open)
        return kResultOtherState;
    return beginDocument(store, kOpenShiftOpening);
}

int openSession(Store &store, const Profile &profile, Document *out, int operatorNumber)
{
    if (!lifeIs(store, kLifeFiscal) || session(store).open)
        return kResultOtherState;
    // Session numbers run on across shifts: after shift 4 the next opening makes 5.
    const int number = session(store).number + 1;
    DocumentDraft draft(kDocOpenShift, kOpenShiftOpening);
    draft.operatorNumber = operatorNumber;
    draft.tags.addUInt32(tag::shiftNumber, quint32(number));
    appendVersionTags(draft.tags, store, profile);
    appendWarningTags(draft.tags, store, profile);
    Document doc;
    // If the build fails, no session value has changed yet and its result code is returned as it
    // is.
    if (int rc = buildDocument(store, profile, draft, &doc))
        return rc;
    store.setValue(kSessionNumber, number);
    store.setValue(kSessionOpen, 1);
    store.setValue(kReceiptNumber, 0);
    // The opening moment is the report's own moment, so the 24-hour limit counts from the
    // document.
    store.setValue(kSessionOpenedAt, toTDateTime(doc.moment));
    // The shift totals start from zero for the new shift.
    clearTotals(store, TotalsScope::Shift);
    setRegisterMode(store, registerModeFor(store));
    if (out)
        *out = doc;
    return 0;
}

int beginCloseSession(Store &store)
{
    if (!session(store).open)
        return kResultOtherState;
    return beginDocument(store, kOpenShiftClosing);
}

int closeSession(Store &store, const Profile &profile, Document *out, int operatorNumber)
{
    const Session s = session(store);
    if (!s.open)
        return kResultOtherState;
    DocumentDraft draft(kDocCloseShift, kOpenShiftClosing);
    draft.operatorNumber = operatorNumber;
    draft.tags.addUInt32(tag::shiftNumber, quint32(s.number));
    draft.tags.addUInt32(tag::shiftDocumentCount, quint32(documentsInShift(store) + 1));
    draft.tags.addUInt32(tag::shiftReceiptCount, quint32(s.receiptNumber));
    appendUnsentTags(draft.tags, store, false);
    appendWarningTags(draft.tags, store, profile);
    // The shift and storage totals go into the report before the shift registers and totals are
    // cleared below.
    appendTotalsTag(draft.tags, store, TotalsScope::Shift);
    appendTotalsTag(draft.tags, store, TotalsScope::Storage);
    Document doc;
    if (int rc = buildDocument(store, profile, draft, &doc))
        return rc;
    store.setValue(kSessionOpen, 0);
    // lastClosedSession follows the number of the shift just closed.
    store.setValue(key::lastClosedSession, s.number);
    clearShiftRegisters(store);
    clearTotals(store, TotalsScope::Shift);
    setRegisterMode(store, registerModeFor(store));
    if (out)
        *out = doc;
    return 0;
}

int beginCalculationReport(Store &store)
{
    // Allowed once the fiscal-opened bit is set, and refused when the life state is exactly
    // kLifeClosed.
    if (!(lifeState(store) & kLifeFiscalOpened) || lifeIs(store, kLifeClosed))
        return kResultOtherState;
    return beginDocument(store, kOpenCalculationReport);
}

int buildCalculationReport(Store &store, const Profile &profile, Document *out)
{
    // When no document is open, the report begins one itself and cancels it if the build fails; a
    // document begun by the caller is left open on failure.
    const bool begunHere = openDocument(store) == kOpenNone;
    if (begunHere)
        if (int rc = beginCalculationReport(store))
            return rc;
    DocumentDraft draft(kDocCalculationReport, kOpenCalculationReport);
    draft.operatorNumber = kSysAdminOperator;
    appendUnsentTags(draft.tags, store, true);
    appendTotalsTag(draft.tags, store, TotalsScope::Storage);
    Document doc;
    if (int rc = buildDocument(store, profile, draft, &doc)) {
        if (begunHere)
            cancelDocument(store);
        return rc;
    }
    if (out)
        *out = doc;
    return 0;
}

int beginCloseFiscalMode(Store &store)
{
    if (!lifeIs(store, kLifeFiscal) || session(store).open)
        return kResultOtherState;
    return beginDocument(store, kOpenFiscalModeClosing);
}

// The closing is irreversible: it must have been begun (FNBeginCloseFiscalMode) first.
int closeFiscalMode(Store &store, const Profile &profile, Document *out)
{
    // Only after beginCloseFiscalMode: any other open document, or none, gives kResultOtherState.
    if (openDocument(store) != kOpenFiscalModeClosing)
        return kResultOtherState;
    // Its cashier is the system administrator, whose name the closing writes first.
    DocumentDraft draft(kDocCloseFiscalMode, kOpenFiscalModeClosing);
    draft.operatorNumber = kSysAdminOperator;
    appendUnsentTags(draft.tags, store, false);
    Document doc;
    if (int rc = buildDocument(store, profile, draft, &doc))
        return rc;
    // Post-fiscal until confirmByOfd finds no unsent documents and moves the life state to closed.
    store.setValue(kLife, kLifePostFiscal);
    setRegisterMode(store, registerModeFor(store));
    if (out)
        *out = doc;
    return 0;
}

int resetState(Store &store, const Profile &profile, int requestType)
{
    if (softType(profile) != 0)
        return kResultUnknownCommand; // a serial storage has no reset
    if (requestType != kResetToNew)
        return kResultBadParameters;
    // An open document is cancelled first, so its kept tags are dropped with it.
    cancelDocument(store);
    // The serial is saved and written back after initialise, which would otherwise take the
    // profile's serial; fnRegistered is removed so the reset storage stays new.
    const QString serial = serialNumber(store);
    Profile unregistered = profile;
    unregistered.identity.remove(QStringLiteral("fnRegistered"));
    initialise(store, unregistered);
    store.setValue(kSerial, serial);
    return 0;
}

int syncCounters(Store &store)
{
    if (openDocument(store) != kOpenNone)
        return kResultOtherState;
    const Session s = session(store);
    // With shift 5 open, lastClosedSession becomes 4; with shift 5 closed, it becomes 5.
    store.setValue(key::lastClosedSession, s.open ? s.number - 1 : s.number);
    return 0;
}

// --- registration ------------------------------------------------------------------------------

namespace {

// The highest tax-system mask accepted: taxType must be 1 to 0x3F.
constexpr int kMaxTaxSystems = 0x3F;
constexpr int kReasonNewStorage = 1;
// Bit 0 of the extended reasons, set on a new-storage re-registration above FFD 1.05.
constexpr quint32 kReasonExNewStorage = 1u << 0;

// Fields of the fiscal storage table.
constexpr int kFieldRegisterSerial = 1;
constexpr int kFieldInn = 2;
constexpr int kFieldRnm = 3;
constexpr int kFieldFnSerial = 4;
constexpr int kFieldTaxSystems = 5;
constexpr int kFieldWorkMode = 6;
constexpr int kFieldOfdName = 10;
constexpr int kFieldInnOfd = 12;
constexpr int kFieldTaxSite = 13;
constexpr int kFieldSenderEmail = 15;
constexpr int kFieldAgent = 16;
constexpr int kFieldWorkModeEx = 21;
constexpr int kFieldReasonsEx = 22;

int openCodeFor(RegistrationKind kind)
{
    switch (kind) {
    case RegistrationKind::Registration: return kOpenRegistration;
    case RegistrationKind::NewStorage: return kOpenReregistrationNewFn;
    case RegistrationKind::Change: return kOpenReregistration;
    }
    // Not reached for the three kinds; any other value of the enum gives kOpenNone.
    return kOpenNone;
}

std::optional<RegistrationKind> kindOfOpen(int openDocCode)
{
    // Codes of other documents give none, which buildRegistration answers with kResultOtherState.
    switch (openDocCode) {
    case kOpenRegistration: return RegistrationKind::Registration;
    case kOpenReregistrationNewFn: return RegistrationKind::NewStorage;
    case kOpenReregistration: return RegistrationKind::Change;
    default: return std::nullopt;
    }
}

QString fiscalTableText(Store &store, const Profile &profile, int field)
{
    // Text cells are trimmed, so a cell of spaces reads as empty.
    return readCell(store, profile, fiscalTable(profile), 1, field).toString().trimmed();
}

qint64 fiscalTableInt(Store &store, const Profile &profile, int field)
{
    return readCell(store, profile, fiscalTable(profile), 1, field).toLongLong();
}

// Whether the storage takes a report of this kind now.
int registrationAllowed(Store &store, const Profile &profile, RegistrationKind kind)
{
    const int life = lifeState(store);
    // An open shift or a closed fiscal mode rules out every kind.
    if (session(store).open || (life & kLifeFiscalClosed))
        return kResultOtherState;
    const bool isNew = life == kLifeNew;
    // A change needs a registered storage and the other kinds need a new one: Change on a new
    // storage, or Registration on a registered one, gives kResultWrongLifePhase.
    if ((kind == RegistrationKind::Change) == isNew)
        return kResultWrongLifePhase;
    // A new storage replaces one the register was registered with before.
    if (kind == RegistrationKind::NewStorage && fiscalTableText(store, profile, kFieldRnm).isEmpty())
        return kResultWrongLifePhase;
    // Checked last, after the kind has been found to fit the life phase.
    if (registrationsLeft(store, profile) <= 0)
        return kResultResourceExhausted;
    return 0;
}

// An empty string passes; the length checks in buildRegistration reject an empty INN or RNM.
bool allDigits(const QString &text)
{
    for (QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}


} // namespace

int beginRegistration(Store &store, const Profile &profile, int reportType)
{
    // Only 0, 1 and 2 are cast to RegistrationKind; any other number is refused before the cast.
    if (reportType < 0 || reportType > 2)
        return kResultBadParameters;
    const auto kind = static_cast<RegistrationKind>(reportType);
    if (openDocument(store) != kOpenNone)
        return kResultOtherState;
    if (int rc = registrationAllowed(store, profile, kind))
        return rc;
    return beginDocument(store, openCodeFor(kind));
}

int buildRegistration(Store &store, const Profile &profile, const Registration &input, bool reregistration,
                      Document *out)
{
    RegistrationKind kind = RegistrationKind::Registration;
    bool begunHere = false;
    // With a document open, the kind is taken from it and the reregistration flag is ignored;
    // otherwise the kind follows the flag and the life state, and the document is begun here.
    if (const int open = openDocument(store); open != kOpenNone) {
        const auto begun = kindOfOpen(open);
        if (!begun)
            return kResultOtherState;
        kind = *begun;
    } else {
        if (reregistration)
            kind = lifeState(store) == kLifeNew ? RegistrationKind::NewStorage : RegistrationKind::Change;
        if (int rc = beginRegistration(store, profile, int(kind)))
            return rc;
        begunHere = true;
    }
    // Every failure after this point cancels a document begun here, and only that one.
    const auto fail = [&](int rc) {
        if (begunHere)
            cancelDocument(store);
        return rc;
    };
    // Checked again, because the document may have been begun by an earlier, separate call.
    if (int rc = registrationAllowed(store, profile, kind))
        return fail(rc);

    Registration data = input;
    data.inn = data.inn.trimmed();
    data.rnm = data.rnm.trimmed();
    // The INN must have 10 or 12 digits, the RNM 1 to 20 digits, taxType must be 1 to 0x3F and
    // workMode one byte; anything else gives kResultBadParameters.
    if ((data.inn.size() != 10 && data.inn.size() != 12) || !allDigits(data.inn) || data.rnm.isEmpty()
        || data.rnm.size() > 20 || !allDigits(data.rnm) || data.taxType <= 0 || data.taxType > kMaxTaxSystems
        || data.workMode < 0 || data.workMode > 0xFF)
        return fail(kResultBadParameters);
    // These come from the fiscal table, not from the caller's input; the extended reasons are read
    // only above FFD 1.05 and are 0 otherwise.
    data.innOfd = fiscalTableText(store, profile, kFieldInnOfd);
    data.workModeEx = int(fiscalTableInt(store, profile, kFieldWorkModeEx) & 0xFF);
    const int ffd = ffdVersion(store, profile);
    data.reasonCodeEx = ffd > kFfd105 ? static_cast<quint32>(fiscalTableInt(store, profile, kFieldReasonsEx)) : 0;
    // A first registration has reasons 0. A new storage has reason 1 and bit 0 of the extended
    // reasons. A change takes the caller's reason, which must be a byte other than 1, the
    // new-storage reason.
    if (kind == RegistrationKind::Registration) {
        data.reasonCode = 0;
        data.reasonCodeEx = 0;
    } else if (kind == RegistrationKind::NewStorage) {
        data.reasonCode = kReasonNewStorage;
        if (ffd > kFfd105)
            data.reasonCodeEx |= kReasonExNewStorage;
    } else if (data.reasonCode == kReasonNewStorage || data.reasonCode < 0 || data.reasonCode > 0xFF) {
        return fail(kResultBadParameters); // the storage was not replaced
    }

    const bool isRegistration = kind == RegistrationKind::Registration;
    DocumentDraft draft(isRegistration ? kDocRegistration : kDocReregistration, openCodeFor(kind));
    TlvWriter &t = draft.tags;
    QVariantMap fields = {{field::inn, data.inn},           {field::rnm, data.rnm},
                          {field::taxType, data.taxType},   {field::workMode, data.workMode},
                          {field::workModeEx, data.workModeEx}};
    // The reason fields appear only on re-registrations, and the extended one only above FFD 1.05.
    if (!isRegistration) {
        fields.insert(field::reasonCode, data.reasonCode);
        if (ffd > kFfd105)
            fields.insert(field::reasonCodeEx, qint64(data.reasonCodeEx));
    }
    appendFieldTags(t, fields);
    // Empty texts add no tag.
    const auto addText = [&](int number, const QString &text) {
        if (!text.isEmpty())
            t.addString(number, text);
    };
    // The OFD's INN is right-padded with spaces to 12 characters, so a 10-digit INN gets two
    // trailing spaces.
    addText(tag::innOfd, data.innOfd.isEmpty() ? QString() : data.innOfd.leftJustified(12, QLatin1Char(' ')));
    addText(tag::ofdName, fiscalTableText(store, profile, kFieldOfdName));
    // Left out when the minimisation mask has kLeaveOutTaxSite.
    if (!(minimisationMask(store, profile) & kLeaveOutTaxSite))
        addText(tag::taxSiteUrl, fiscalTableText(store, profile, kFieldTaxSite));
    addText(tag::senderEmail, fiscalTableText(store, profile, kFieldSenderEmail));
    // Work-mode bit 2 adds the automat number from row 1, field 1 of the table that model
    // parameter 75 names, else of table 24.
    if (data.workMode & (1 << 2)) {
        const ModelParam *automatTable = profile.param(75);
        addText(tag::automatNumber, readCell(store, profile, automatTable ? automatTable->value.toInt() : 24, 1, 1).toString().trimmed());
    }
    // The agent sign is added only for values 1 to 255; 0 or a larger value adds no tag.
    if (const qint64 agent = fiscalTableInt(store, profile, kFieldAgent); agent > 0 && agent <= 0xFF)
        t.addByte(tag::agentSign, quint8(agent));
    appendVersionTags(t, store, profile);

    Document doc;
    if (int rc = buildDocument(store, profile, draft, &doc))
        return fail(rc);
    // State changes only after the document is built. The life state becomes fiscal, the expiry
    // restarts from the document's moment except on a change, and the INN, RNM, storage serial,
    // tax systems and work mode are written to the fiscal table.
    store.setValue(kLife, kLifeFiscal);
    if (kind != RegistrationKind::Change)
        store.setValue(kExpiry, doc.moment.date().addMonths(profileInt(profile, "fnValidityMonths", kDefaultValidityMonths))
                                    .toString(Qt::ISODate));
    store.setValue(kRegisterInn, data.inn);
    writeFiscalTable(store, profile, kFieldInn, data.inn);
    writeFiscalTable(store, profile, kFieldRnm, data.rnm);
    writeFiscalTable(store, profile, kFieldFnSerial, serialNumber(store));
    writeFiscalTable(store, profile, kFieldTaxSystems, data.taxType);
    writeFiscalTable(store, profile, kFieldWorkMode, data.workMode);
    setRegisterMode(store, registerModeFor(store));
    if (out)
        *out = doc;
    return 0;
}

int registerStorage(Store &store, const Profile &profile, const Registration &data, Document *out)
{
    return buildRegistration(store, profile, data, false, out);
}

std::optional<Document> registrationDocument(Store &store, int ordinal)
{
    // Ordinals count from 1: ordinal 2 skips one registration document and returns the second. An
    // ordinal of 0 or below, or one past the last, gives none.
    if (ordinal < 1)
        return std::nullopt;
    Statement &s = store.statement("SELECT number FROM fn_documents WHERE type IN (1, 11) ORDER BY number LIMIT 1 OFFSET ?");
    s.bind(1, ordinal - 1);
    if (!s.step())
        return std::nullopt;
    return document(store, static_cast<quint32>(s.column(0).toLongLong()));
}

// --- replacing the storage ---------------------------------------------------------------------

namespace {

// Copies every row of a table whose columns are listed, from one store to the other.
bool copyRows(Store &from, Store &to, const char *select, const char *insert, int columns)
{
    Statement &read = from.statement(select);
    while (read.step()) {
        Statement &write = to.statement(insert);
        for (int i = 0; i < columns; ++i)
            write.bind(i + 1, read.column(i));
        if (!write.exec())
            return false;
    }
    return true;
}

QString nextSerial(const QString &serial)
{
    bool ok = false;
    const qulonglong n = serial.toULongLong(&ok);
    // Adds 1 and keeps the width with leading zeros, so "0099" becomes "0100"; text that is not a
    // number gives the default serial.
    return ok ? QString::number(n + 1).rightJustified(serial.size(), QLatin1Char('0'))
              : QString::fromLatin1(kDefaultSerial);
}

} // namespace

bool exportStorage(Store &from, Store &to, QString *error)
{
    // The target gets the tables first, then everything is copied in one transaction. A failure
    // rolls the whole copy back and puts the target's last error into *error, which must then be
    // non-null.
    ensureSchema(to);
    if (!to.begin()) {
        *error = to.lastError();
        return false;
    }
    // Documents, tickets and notifications are inserted without replacing, so a number the target
    // already holds makes the copy fail; the storage's state values (keys starting "fn.") replace
    // the target's.
    const bool ok =
        copyRows(from, to, "SELECT number, type, moment, fiscal_sign, ofd_ticket, fields, tlv FROM fn_documents ORDER BY number",
                 "INSERT INTO fn_documents(number, type, moment, fiscal_sign, ofd_ticket, fields, tlv) VALUES(?, ?, ?, ?, ?, ?, ?)", 7)
        && copyRows(from, to, "SELECT number, moment, operator_sign FROM fn_tickets",
                    "INSERT INTO fn_tickets(number, moment, operator_sign) VALUES(?, ?, ?)", 3)
        && copyRows(from, to, "SELECT scope, correction, operation, idx, value FROM fn_totals",
                    "INSERT INTO fn_totals(scope, correction, operation, idx, value) VALUES(?, ?, ?, ?, ?)", 5)
        && copyRows(from, to, "SELECT number, data, made, confirmed FROM fn_notifications",
                    "INSERT INTO fn_notifications(number, data, made, confirmed) VALUES(?, ?, ?, ?)", 4)
        && copyRows(from, to, "SELECT key, value FROM state WHERE key LIKE 'fn.%'",
                    "INSERT OR REPLACE INTO state(key, value) VALUES(?, ?)", 2);
    if (!ok || !to.commit()) {
        *error = to.lastError();
        to.rollback();
        return false;
    }
    return true;
}

QString installNewStorage(Store &store, const Profile &profile)
{
    // Cancels any open document, then starts a fresh, unregistered storage whose serial is the old
    // one plus one.
    cancelDocument(store);
    const QString serial = nextSerial(serialNumber(store));
    Profile unregistered = profile;
    unregistered.identity.remove(QStringLiteral("fnRegistered"));
    initialise(store, unregistered);
    store.setValue(kSerial, serial);
    // Removes the positions of a TLV read that belong to the old archive.
    store.removeValue(QStringLiteral("fn.tlvRead.number"));
    store.removeValue(QStringLiteral("fn.tlvRead.offset"));
    // Field 4 of the fiscal table takes the new serial; registration writes the same field.
    writeFiscalTable(store, profile, 4, serial);
    return serial;
}

Registration sampleRegistration(const QString &registerSerial)
{
    Registration r;
    r.inn = QStringLiteral("7712345671");
    r.innOfd = QStringLiteral("7702000004");
    // The RNM is built by MakeRNM from a fixed ordinal part, the sample INN and the register's
    // serial.
    r.rnm = MakeRNM(QStringLiteral("0000000001"), r.inn, registerSerial);
    r.taxType = 1;     // general tax system
    r.workMode = 0;
    r.workModeEx = 0;
    return r;
}

int makeRegistered(Store &store, const Profile &profile)
{
    // Only a new storage is registered; otherwise it returns 0 and changes nothing.
    if (lifeState(store) != kLifeNew)
        return 0;
    // The register's serial comes from the stored value, else from the profile identity.
    const QString registerSerial = store.strValue(key::serialNumber, profile.identity.value("serialNumber").toString());
    const Registration sample = sampleRegistration(registerSerial);
    // The fiscal table cells are filled before the registration is built, because
    // buildRegistration reads the OFD's name and INN, the sender e-mail and the extended work mode
    // from them.
    writeFiscalTable(store, profile, kFieldRegisterSerial, registerSerial);
    writeFiscalTable(store, profile, 7, QStringLiteral("ООО \"ТАРВЕЛ\""));
    writeFiscalTable(store, profile, 8, QStringLiteral("Системный администратор"));
    writeFiscalTable(store, profile, 9, QStringLiteral("г. Москва, ул. Примерная, д. 1"));
    writeFiscalTable(store, profile, kFieldOfdName, QStringLiteral("ООО \"ОФД-ТЕСТ\""));
    writeFiscalTable(store, profile, 11, QStringLiteral("ofd.example.ru"));
    writeFiscalTable(store, profile, kFieldInnOfd, sample.innOfd);
    writeFiscalTable(store, profile, 14, QStringLiteral("Магазин"));
    writeFiscalTable(store, profile, kFieldSenderEmail, QStringLiteral("kkt@example.ru"));
    writeFiscalTable(store, profile, kFieldWorkModeEx, sample.workModeEx);
    // Returns the result code of the first registration; initialise does not look at it.
    return buildRegistration(store, profile, sample, false, nullptr);
}

} // namespace emu::fn
