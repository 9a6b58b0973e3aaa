#include "emulator/engine/FiscalStorage.h"

#include "driver/protocol/Frame.h"
#include "emulator/engine/Clock.h"
#include "emulator/engine/FiscalDocuments.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/engine/Profile.h"
#include "emulator/engine/Registers.h"
#include "emulator/engine/StatusState.h"
#include "emulator/engine/Tables.h"
#include "emulator/engine/Tags.h"
#include "emulator/store/Store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace emu::fn {

namespace {

// State keys of the storage.
const QString kLife = QStringLiteral("fn.lifeState");
const QString kOpenDocument = QStringLiteral("fn.openDocument");
const QString kSerial = QStringLiteral("fn.serial");
const QString kExpiry = QStringLiteral("fn.expiry");
const QString kSessionOpen = QStringLiteral("fn.session.open");
const QString kSessionNumber = QStringLiteral("fn.session.number");
const QString kReceiptNumber = QStringLiteral("fn.session.receipts");
const QString kSessionOpenedAt = QStringLiteral("fn.session.openedAt");
const QString kExtraWarnings = QStringLiteral("fn.warningFlags");
const QString kOsuStatus = QStringLiteral("fn.osuStatus");
const QString kMarkingFill = QStringLiteral("fn.markingFill");
// The register's INN as GetECRStatus reports it.
const QString kRegisterInn = QStringLiteral("inn");

constexpr int kPrintWidth = 48;
constexpr int kOfdWaitDays = 30;
constexpr int kShiftHours = 24;

// Defaults of the storage's identity; a profile may set its own.
const char *const kDefaultSerial = "9999078900012345";
const char *const kDefaultSoftVersion = "fn v 2.20.01";
const char *const kDefaultImplementation = "ФН-1.2, исп. 36";
constexpr int kDefaultSoftType = 0; // a virtual storage is a debug storage: it can be reset
constexpr int kDefaultValidityMonths = 36;
constexpr int kDefaultMaxRegistrations = 30;
constexpr qint64 kDefaultDocumentCapacity = 250000;
constexpr qint64 kDefaultOfdCapacityKb = 512;
constexpr int kDefaultOsuStatus = 0;

int profileInt(const Profile &profile, const char *key, int fallback)
{
    return profile.id(QString::fromLatin1(key), fallback).toInt();
}

QString profileStr(const Profile &profile, const char *key, const char *fallback)
{
    return profile.id(QString::fromLatin1(key), QString::fromUtf8(fallback)).toString();
}

QDateTime now(Store &store)
{
    const QDateTime t = registerNow(store);
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

void setMode(Store &store, int mode)
{
    const int current = int(store.intValue(key::ecrMode, kModeShiftClosed));
    if (current != mode)
        store.setValue(key::previousMode, current);
    store.setValue(key::ecrMode, mode);
}

Document documentFromRow(Statement &s)
{
    Document d;
    d.number = static_cast<quint32>(s.column(0).toLongLong());
    d.type = s.column(1).toInt();
    d.moment = fromTDateTime(s.column(2).toDouble());
    d.fiscalSign = static_cast<quint32>(s.column(3).toLongLong());
    d.ofdTicket = s.column(4).toLongLong() != 0;
    d.fields = QJsonDocument::fromJson(s.column(5).toString().toUtf8()).object().toVariantMap();
    d.tlv = s.column(6).toByteArray();
    return d;
}

std::optional<Document> lastDocument(Store &store)
{
    Statement &s = store.statement("SELECT number, type, moment, fiscal_sign, ofd_ticket, fields, tlv FROM fn_documents"
                                   " ORDER BY number DESC LIMIT 1");
    if (!s.step())
        return std::nullopt;
    return documentFromRow(s);
}

DocumentContext contextFor(Store &store, const Profile &profile)
{
    DocumentContext c;
    c.fnSerial = serialNumber(store);
    c.registerSerial = store.strValue(key::serialNumber, profile.identity.value("serialNumber").toString());
    if (const auto reg = lastRegistration(store)) {
        c.inn = reg->inn;
        c.rnm = reg->rnm;
    }
    return c;
}

QByteArray keptTagBytes(Store &store, qint64 number)
{
    QByteArray bytes;
    for (const KeptTag &t : keptTags(store, number))
        bytes += t.tlv;
    return bytes;
}

void printDocument(Store &store, const Document &doc, const DocumentContext &context)
{
    printLines(store, documentLines(doc, context, kPrintWidth));
    feedPaper(store, 3);
    cutPaper(store, false);
}

bool lifeIs(Store &store, int life) { return lifeState(store) == life; }

// The fiscal storage table's number in this model (the model parameter names it).
int fiscalTable(const Profile &profile)
{
    const ModelParam *p = profile.param(72);
    return p ? p->value.toInt() : 18;
}

void writeFiscalTable(Store &store, const Profile &profile, int field, const QVariant &value)
{
    writeCell(store, profile, fiscalTable(profile), 1, field, value);
}

// Begins the document unless it is open already; other open documents are refused.
int beginOrContinue(Store &store, int openDocCode, bool *begunHere)
{
    *begunHere = false;
    const int open = openDocument(store);
    if (open == openDocCode)
        return 0;
    if (open != kOpenNone)
        return kResultOtherState;
    *begunHere = true;
    return beginDocument(store, openDocCode);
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
}

void initialise(Store &store, const Profile &profile)
{
    store.execute("DELETE FROM fn_documents");
    store.setValue(kSerial, profileStr(profile, "fnSerial", kDefaultSerial));
    store.setValue(kLife, kLifeNew);
    store.setValue(kOpenDocument, kOpenNone);
    store.setValue(kSessionOpen, 0);
    store.setValue(kSessionNumber, 0);
    store.setValue(kReceiptNumber, 0);
    store.setValue(kSessionOpenedAt, 0.0);
    store.setValue(kExtraWarnings, 0);
    store.setValue(kOsuStatus, profileInt(profile, "fnOsuStatus", kDefaultOsuStatus));
    store.setValue(kMarkingFill, 0);
    store.setValue(kExpiry, registerNow(store).date().addMonths(profileInt(profile, "fnValidityMonths", kDefaultValidityMonths))
                                .toString(Qt::ISODate));
    store.setValue(key::openDocumentNumber, 0);
    store.setValue(key::lastClosedSession, 0);
    setMode(store, kModeShiftClosed);
    if (profile.id(QStringLiteral("fnRegistered"), false).toBool())
        makeRegistered(store, profile);
}

// --- state -------------------------------------------------------------------------------------

int lifeState(Store &store) { return int(store.intValue(kLife, kLifeNew)); }
int openDocument(Store &store) { return int(store.intValue(kOpenDocument, kOpenNone)); }
QString serialNumber(Store &store) { return store.strValue(kSerial, QString::fromLatin1(kDefaultSerial)); }
QDate expiryDate(Store &store) { return QDate::fromString(store.strValue(kExpiry), Qt::ISODate); }

Session session(Store &store)
{
    Session s;
    s.number = int(store.intValue(kSessionNumber, 0));
    s.open = store.intValue(kSessionOpen, 0) != 0;
    s.receiptNumber = int(store.intValue(kReceiptNumber, 0));
    return s;
}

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
    Statement &s = store.statement("SELECT COUNT(*) FROM fn_documents WHERE type IN (1, 11)");
    return s.step() ? s.column(0).toInt() : 0;
}

int registrationsLeft(Store &store, const Profile &profile)
{
    return std::max(0, profileInt(profile, "fnMaxRegistrations", kDefaultMaxRegistrations) - registrationsDone(store));
}

std::optional<Registration> lastRegistration(Store &store)
{
    Statement &s = store.statement("SELECT number, type, moment, fiscal_sign, ofd_ticket, fields, tlv FROM fn_documents"
                                   " WHERE type IN (1, 11) ORDER BY number DESC LIMIT 1");
    if (!s.step())
        return std::nullopt;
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
    return int(store.intValue(kOsuStatus, profileInt(profile, "fnOsuStatus", kDefaultOsuStatus)));
}

qint64 freeDocuments(Store &store, const Profile &profile)
{
    const qint64 capacity = profile.id(QStringLiteral("fnDocumentCapacity"), kDefaultDocumentCapacity).toLongLong();
    return std::max<qint64>(0, capacity - documentCount(store));
}

qint64 freeOfdKilobytes(Store &store, const Profile &profile)
{
    const qint64 capacity = profile.id(QStringLiteral("fnOfdCapacityKb"), kDefaultOfdCapacityKb).toLongLong();
    Statement &s = store.statement("SELECT COALESCE(SUM(LENGTH(tlv)), 0) FROM fn_documents WHERE ofd_ticket = 0");
    const qint64 used = s.step() ? s.column(0).toLongLong() : 0;
    return std::max<qint64>(0, capacity - (used + 1023) / 1024);
}

int markingFillPercentage(Store &store) { return int(store.intValue(kMarkingFill, 0)); }

int ofdDocumentSize(Store &store)
{
    Statement &s = store.statement("SELECT LENGTH(tlv) FROM fn_documents WHERE ofd_ticket = 0 ORDER BY number LIMIT 1");
    return s.step() ? s.column(0).toInt() : 0;
}

Status status(Store &store, const Profile &profile)
{
    Status st;
    st.lifeState = lifeState(store);
    st.currentDocument = openDocument(store);
    st.documentData = st.currentDocument != kOpenNone && !keptTags(store, store.intValue(key::openDocumentNumber, 0)).isEmpty();
    st.sessionOpen = session(store).open;
    st.now = now(store);
    st.serial = serialNumber(store);
    st.lastDocumentNumber = lastDocumentNumber(store);

    int flags = int(store.intValue(kExtraWarnings, 0));
    if (st.lifeState & kLifeFiscalOpened && !(st.lifeState & kLifeFiscalClosed)) {
        const qint64 daysLeft = st.now.date().daysTo(expiryDate(store));
        if (daysLeft <= 3)
            flags |= kWarnReplaceUrgently;
        if (daysLeft <= 30)
            flags |= kWarnResourceEnding;
    }
    const qint64 capacity = profile.id(QStringLiteral("fnDocumentCapacity"), kDefaultDocumentCapacity).toLongLong();
    if (capacity > 0 && qint64(documentCount(store)) * 100 >= capacity * 99)
        flags |= kWarnMemoryFull;
    const OfdQueue q = ofdQueue(store);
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
    switch (doc.type) {
    case kDocReceipt:
    case kDocStrictForm:
    case kDocCorrectionReceipt:
    case kDocCorrectionStrictForm: break;
    default: return std::nullopt;
    }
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
    store.statement("UPDATE fn_documents SET ofd_ticket = 1 WHERE number <= ?").bind(1, qint64(number)).exec();
    if (lifeIs(store, kLifePostFiscal) && ofdQueue(store).unsent == 0)
        store.setValue(kLife, kLifeClosed);
}

// --- documents ---------------------------------------------------------------------------------

int registerModeFor(Store &store)
{
    if (openDocument(store) != kOpenNone)
        return kModeDocumentOpen;
    if (!session(store).open)
        return kModeShiftClosed;
    const QDateTime opened = fromTDateTime(store.value(kSessionOpenedAt, 0.0).toDouble());
    return opened.secsTo(now(store)) > qint64(kShiftHours) * 3600 ? kModeShiftOver24h : kModeShiftOpen;
}

void refreshShiftMode(Store &store)
{
    if (store.intValue(key::ecrMode, kModeShiftClosed) == kModeShiftOpen && registerModeFor(store) == kModeShiftOver24h)
        setMode(store, kModeShiftOver24h);
}

int beginDocument(Store &store, int openDocCode)
{
    if (openDocument(store) != kOpenNone)
        return kResultOtherState;
    store.setValue(kOpenDocument, openDocCode);
    store.setValue(key::openDocumentNumber, qint64(lastDocumentNumber(store)) + 1);
    setMode(store, kModeDocumentOpen);
    return 0;
}

int buildDocument(Store &store, const Profile &profile, int openDocCode, int docType, QVariantMap fields, Document *out)
{
    if (openDocument(store) != openDocCode)
        return kResultOtherState;
    if (freeDocuments(store, profile) <= 0)
        return kResultArchiveFull;
    const QDateTime moment = now(store);
    const std::optional<Document> last = lastDocument(store);
    if (last && moment < last->moment)
        return kResultBadDateTime;

    Document doc;
    doc.number = (last ? last->number : 0) + 1;
    doc.type = docType;
    doc.moment = moment;
    doc.fields = std::move(fields);
    const DocumentContext context = contextFor(store, profile);
    doc.fiscalSign = fiscalSignFor(context.fnSerial, doc.number, docType, moment);
    const qint64 openNumber = store.intValue(key::openDocumentNumber, 0);
    doc.tlv = documentTlv(doc, context, keptTagBytes(store, openNumber));
    dropKeptTags(store, openNumber);

    store.statement("INSERT INTO fn_documents(number, type, moment, fiscal_sign, ofd_ticket, fields, tlv)"
                    " VALUES(?, ?, ?, ?, 0, ?, ?)")
        .bind(1, qint64(doc.number))
        .bind(2, doc.type)
        .bind(3, toTDateTime(doc.moment))
        .bind(4, qint64(doc.fiscalSign))
        .bind(5, QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(doc.fields)).toJson(QJsonDocument::Compact)))
        .bind(6, doc.tlv)
        .exec();
    store.setValue(kOpenDocument, kOpenNone);
    store.setValue(key::openDocumentNumber, 0);
    printDocument(store, doc, contextFor(store, profile));
    if (out)
        *out = doc;
    return 0;
}

int cancelDocument(Store &store)
{
    if (openDocument(store) == kOpenNone)
        return 0;
    dropKeptTags(store, store.intValue(key::openDocumentNumber, 0));
    store.setValue(kOpenDocument, kOpenNone);
    store.setValue(key::openDocumentNumber, 0);
    setMode(store, registerModeFor(store));
    return 0;
}

int countReceipt(Store &store)
{
    const int number = int(store.intValue(kReceiptNumber, 0)) + 1;
    store.setValue(kReceiptNumber, number);
    return number;
}

// --- the service operations --------------------------------------------------------------------

int beginOpenSession(Store &store)
{
    if (!lifeIs(store, kLifeFiscal) || session(store).open)
        return kResultOtherState;
    return beginDocument(store, kOpenShiftOpening);
}

int openSession(Store &store, const Profile &profile, Document *out)
{
    if (!lifeIs(store, kLifeFiscal) || session(store).open)
        return kResultOtherState;
    bool begunHere = false;
    if (int rc = beginOrContinue(store, kOpenShiftOpening, &begunHere))
        return rc;
    const int number = session(store).number + 1;
    Document doc;
    if (int rc = buildDocument(store, profile, kOpenShiftOpening, kDocOpenShift, {{field::sessionNumber, number}}, &doc)) {
        if (begunHere)
            cancelDocument(store);
        return rc;
    }
    store.setValue(kSessionNumber, number);
    store.setValue(kSessionOpen, 1);
    store.setValue(kReceiptNumber, 0);
    store.setValue(kSessionOpenedAt, toTDateTime(doc.moment));
    setMode(store, registerModeFor(store));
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

int closeSession(Store &store, const Profile &profile, Document *out)
{
    const Session s = session(store);
    if (!s.open)
        return kResultOtherState;
    bool begunHere = false;
    if (int rc = beginOrContinue(store, kOpenShiftClosing, &begunHere))
        return rc;
    Document doc;
    if (int rc = buildDocument(store, profile, kOpenShiftClosing, kDocCloseShift, {{field::sessionNumber, s.number}}, &doc)) {
        if (begunHere)
            cancelDocument(store);
        return rc;
    }
    store.setValue(kSessionOpen, 0);
    store.setValue(key::lastClosedSession, s.number);
    clearShiftRegisters(store);
    setMode(store, registerModeFor(store));
    if (out)
        *out = doc;
    return 0;
}

int beginCalculationReport(Store &store)
{
    if (!(lifeState(store) & kLifeFiscalOpened) || lifeIs(store, kLifeClosed))
        return kResultOtherState;
    return beginDocument(store, kOpenCalculationReport);
}

int buildCalculationReport(Store &store, const Profile &profile, Document *out)
{
    // Like the shift commands, the report is also built in one command when none was begun.
    const bool begunHere = openDocument(store) == kOpenNone;
    if (begunHere) {
        if (int rc = beginCalculationReport(store))
            return rc;
    }
    const OfdQueue q = ofdQueue(store);
    const QVariantMap fields = {
        {field::documentCount, q.unsent},
        {field::firstUnsent, q.unsent > 0 ? toTDateTime(q.firstUnsentMoment) : 0.0},
    };
    Document doc;
    if (int rc = buildDocument(store, profile, kOpenCalculationReport, kDocCalculationReport, fields, &doc)) {
        if (begunHere)
            cancelDocument(store);
        return rc;
    }
    setMode(store, registerModeFor(store));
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

int closeFiscalMode(Store &store, const Profile &profile, Document *out)
{
    const std::optional<Registration> reg = lastRegistration(store);
    const QVariantMap fields = {
        {field::inn, reg ? reg->inn : QString()},
        {field::rnm, reg ? reg->rnm : QString()},
    };
    Document doc;
    if (int rc = buildDocument(store, profile, kOpenFiscalModeClosing, kDocCloseFiscalMode, fields, &doc))
        return rc;
    store.setValue(kLife, kLifePostFiscal);
    setMode(store, registerModeFor(store));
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
    cancelDocument(store);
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
    store.setValue(key::lastClosedSession, s.open ? s.number - 1 : s.number);
    return 0;
}

int registerStorage(Store &store, const Profile &profile, const Registration &data, Document *out)
{
    if (!lifeIs(store, kLifeNew))
        return kResultOtherState;
    bool begunHere = false;
    if (int rc = beginOrContinue(store, kOpenRegistration, &begunHere))
        return rc;
    const QVariantMap fields = {
        {field::inn, data.inn},       {field::innOfd, data.innOfd},     {field::rnm, data.rnm},
        {field::taxType, data.taxType}, {field::workMode, data.workMode}, {field::workModeEx, data.workModeEx},
    };
    Document doc;
    if (int rc = buildDocument(store, profile, kOpenRegistration, kDocRegistration, fields, &doc)) {
        if (begunHere)
            cancelDocument(store);
        return rc;
    }
    store.setValue(kLife, kLifeFiscal);
    store.setValue(kExpiry, doc.moment.date().addMonths(profileInt(profile, "fnValidityMonths", kDefaultValidityMonths))
                                .toString(Qt::ISODate));
    store.setValue(kRegisterInn, data.inn);
    writeFiscalTable(store, profile, 2, data.inn);
    writeFiscalTable(store, profile, 3, data.rnm);
    writeFiscalTable(store, profile, 4, serialNumber(store));
    writeFiscalTable(store, profile, 5, data.taxType);
    writeFiscalTable(store, profile, 6, data.workMode);
    writeFiscalTable(store, profile, 12, data.innOfd);
    writeFiscalTable(store, profile, 21, data.workModeEx);
    setMode(store, registerModeFor(store));
    if (out)
        *out = doc;
    return 0;
}

QString makeRnm(const QString &ordinal, const QString &inn, const QString &serial)
{
    const auto pad = [](const QString &s, int n) { return s.rightJustified(n, QLatin1Char('0'), false); };
    const QString text = pad(ordinal, 10) + pad(inn, 12) + pad(serial, 20);
    QByteArray bytes;
    for (QChar ch : text)
        bytes.append(static_cast<char>(ch.unicode() & 0xFF));
    return pad(ordinal, 10) + pad(QString::number(zelmar::protocol::crc16CcittFalse(bytes)), 6);
}

Registration sampleRegistration(const QString &registerSerial)
{
    Registration r;
    r.inn = QStringLiteral("7712345671");
    r.innOfd = QStringLiteral("7702000004");
    r.rnm = makeRnm(QStringLiteral("0000000001"), r.inn, registerSerial);
    r.taxType = 1;     // general tax system
    r.workMode = 0;
    r.workModeEx = 0;
    return r;
}

int makeRegistered(Store &store, const Profile &profile)
{
    if (lifeState(store) != kLifeNew)
        return 0;
    const QString registerSerial = store.strValue(key::serialNumber, profile.identity.value("serialNumber").toString());
    if (int rc = registerStorage(store, profile, sampleRegistration(registerSerial), nullptr))
        return rc;
    writeFiscalTable(store, profile, 1, registerSerial);
    writeFiscalTable(store, profile, 7, QStringLiteral("ООО \"ТАРВЕЛ\""));
    writeFiscalTable(store, profile, 8, QStringLiteral("Системный администратор"));
    writeFiscalTable(store, profile, 9, QStringLiteral("г. Москва, ул. Примерная, д. 1"));
    writeFiscalTable(store, profile, 10, QStringLiteral("ООО \"ОФД-ТЕСТ\""));
    writeFiscalTable(store, profile, 11, QStringLiteral("ofd.example.ru"));
    writeFiscalTable(store, profile, 14, QStringLiteral("Магазин"));
    writeFiscalTable(store, profile, 15, QStringLiteral("kkt@example.ru"));
    return 0;
}

} // namespace emu::fn
