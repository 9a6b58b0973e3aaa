// The receipt database methods: look a document up or print it, walk through a shift's
// documents, and ClearResult that ends such a walk.
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "driver/local/LocalMethods.h"
#include "driver/local/ReceiptDatabase.h"

#include <QMutexLocker>
#include <QVariantList>
#include <cmath>

namespace zelmar {

namespace {

constexpr int kResultNoData = 8; // the storage has no document of that number
constexpr int kRequestByNumber = 0;
// Documents per add() transaction while copying from the storage.
constexpr size_t kBatch = 100;
// kWalk holds the entry maps of the last shift query, and kWalkNext holds the index of the next
// entry to hand out.
const QString kWalk = QStringLiteral("receiptDatabase.walk");
const QString kWalkNext = QStringLiteral("receiptDatabase.walkNext");

// Property values a method's own register calls change, given back afterwards: the copying
// and the printing are no business of the caller's.
class PropertyGuard {
public:
    // The current value of every input and output property of the listed methods is saved once.
    // When one property is shared by several methods, the first saved value wins. The destructor
    // writes them all back, so the restore happens on every return path.
    PropertyGuard(TZelmar &D, std::initializer_list<MethodId> Methods) : FDriver(D)
    {
        for (MethodId m : Methods) {
            const MethodInfo &info = methodInfo(m);
            for (const auto *list : {&info.inputs, &info.outputs})
                for (PropId p : *list)
                    if (!FSaved.contains(int(p)))
                        FSaved.insert(int(p), D.value(p));
        }
    }
    ~PropertyGuard()
    {
        for (auto it = FSaved.cbegin(); it != FSaved.cend(); ++it)
            FDriver.setValue(static_cast<PropId>(it.key()), it.value());
    }
    PropertyGuard(const PropertyGuard &) = delete;
    PropertyGuard &operator=(const PropertyGuard &) = delete;

private:
    TZelmar &FDriver;
    QHash<int, QVariant> FSaved;
};

// Copies in the documents of the storage that the database has not got yet, up to Last.
int copyNewDocuments(TZelmar &d, ReceiptDatabase &Db, quint32 Last)
{
    // Copying resumes after the highest number held. The session of that last document is carried
    // forward, so a document that reports SessionNumber 0 inherits it. For example, with 41 held
    // in session 5, document 42 reporting 0 is stored in session 5.
    quint32 first = Db.lastNumber() + 1;
    int session = 0;
    if (const auto previous = Db.find(first - 1))
        session = previous->session;
    std::vector<DBDocument> batch;
    // The n != 0 test ends the loop if the counter wraps past the largest quint32.
    for (quint32 n = first; n != 0 && n <= Last; ++n) {
        d.SetDocumentNumber(int(n));
        const int found = d.call(MethodId::FNFindDocument);
        // Numbers the storage has no document for are skipped, leaving gaps in the database.
        if (found == kResultNoData)
            continue;
        if (found != kOk)
            return found;
        DBDocument doc;
        doc.number = n;
        doc.docType = dbDocTypeOfOperation(d.OperationType());
        if (d.SessionNumber() > 0)
            session = d.SessionNumber();
        doc.session = session;
        // moment is a TDateTime: whole days plus the fraction of the day.
        doc.moment = d.Date() + d.Time();
        doc.fiscalSign = d.FiscalSignAsString();
        // Only receipts carry a total; every other document is stored with 0.
        doc.total = doc.docType != kDBNotReceipt ? d.Summ1() : 0;
        d.SetRequestDocumentType(kRequestByNumber);
        d.SetShowTagNumber(false);
        d.SetDocumentNumber(int(n));
        // When the text cannot be fetched, the document is still stored, with empty text.
        if (d.call(MethodId::FNGetDocumentAsString) == kOk)
            doc.text = d.StringForPrinting();
        batch.push_back(doc);
        // The batch is written every kBatch documents and at Last, so an error loses at most the
        // current unwritten batch.
        if (batch.size() >= kBatch || n == Last) {
            if (!Db.add(batch))
                return kReceiptDatabaseError;
            batch.clear();
        }
    }
    // Writes whatever is left when Last itself had no document; an empty batch succeeds.
    return Db.add(batch) ? kOk : kReceiptDatabaseError;
}

// The database of the storage SerialNumber (empty: the connected register's) in the folder
// DBFilePath (empty: the driver's setting), brought up to date with the connected register
// when it holds that storage.
int openDatabase(TZelmar &d, std::unique_ptr<ReceiptDatabase> *Db)
{
    const QString folder = receiptDatabaseFolder(d.DBFilePath());
    // The caller's SerialNumber is read before FNGetStatus overwrites it. The guard restores it
    // when this function returns.
    QString serial = d.SerialNumber().trimmed();
    PropertyGuard guard(d, {MethodId::FNGetStatus, MethodId::FNFindDocument, MethodId::FNGetDocumentAsString});
    const int status = d.call(MethodId::FNGetStatus);
    const QString storage = status == kOk ? d.SerialNumber().trimmed() : QString();
    // The storage's last document number comes from the status just read.
    const quint32 last = static_cast<quint32>(d.DocumentNumber());
    // With no serial given, the database must be the connected storage's, so a failed status call
    // is returned. With a serial given, the file is opened even when the register cannot be
    // reached.
    if (serial.isEmpty()) {
        if (status != kOk)
            return status;
        serial = storage;
    }
    QString error;
    *Db = ReceiptDatabase::open(folder, serial, &error);
    if (!*Db)
        return kReceiptDatabaseError;
    // Documents are copied only when the connected register holds the requested storage; any other
    // database is read as it stands.
    if (status == kOk && storage == serial)
        return copyNewDocuments(d, **Db, last);
    return kOk;
}

void putDocument(TZelmar &d, const DBDocument &Doc)
{
    // For example, a moment of 45000.75 gives a Date of 45000 and a Time of 0.75.
    const double day = std::floor(Doc.moment);
    d.SetDate(day);
    d.SetTime(Doc.moment - day);
    d.SetFiscalSignAsString(Doc.fiscalSign);
}

// Prints the document's text on the register, line by line.
int printText(TZelmar &d, const QString &Text)
{
    // The guard gives back PrintStringWithWrap's properties afterwards.
    PropertyGuard guard(d, {MethodId::PrintStringWithWrap});
    d.SetUseReceiptRibbon(true);
    d.SetUseJournalRibbon(false);
    d.SetUseSlipDocument(false);
    d.SetDelayedPrint(false);
    // Printing stops at the first failing line and returns its code; the earlier lines are already
    // printed.
    for (const QString &line : Text.split(QLatin1Char('\n'))) {
        d.SetStringForPrinting(line);
        if (const int rc = d.call(MethodId::PrintStringWithWrap))
            return rc;
    }
    return kOk;
}

int findInDatabase(TZelmar &d, DBDocument *Doc)
{
    // DocumentNumber is read before openDatabase makes its own register calls.
    const quint32 number = static_cast<quint32>(d.DocumentNumber());
    std::unique_ptr<ReceiptDatabase> db;
    if (const int rc = openDatabase(d, &db))
        return rc;
    const auto found = db->find(number);
    if (!found)
        return kDocumentNotInDatabase;
    *Doc = *found;
    return kOk;
}

int dbFindDocument(TZelmar &d)
{
    // Each database method holds the driver's mutex for its whole run, including the register
    // calls made on its behalf.
    QMutexLocker lock(&d.mutex());
    DBDocument doc;
    if (const int rc = findInDatabase(d, &doc))
        return rc;
    putDocument(d, doc);
    d.SetSessionNumber(doc.session);
    d.SetSumm1(doc.total);
    d.SetStringForPrinting(doc.text);
    return kOk;
}

int dbPrintDocument(TZelmar &d)
{
    QMutexLocker lock(&d.mutex());
    DBDocument doc;
    if (const int rc = findInDatabase(d, &doc))
        return rc;
    if (const int rc = printText(d, doc.text))
        return rc;
    {
        // The guard's scope closes before putDocument, so CutCheck's properties are restored
        // first.
        PropertyGuard guard(d, {MethodId::CutCheck});
        d.SetCutType(false);
        if (const int rc = d.call(MethodId::CutCheck))
            return rc;
    }
    // Date, time and fiscal sign are set only after both printing and the cut succeed.
    putDocument(d, doc);
    return kOk;
}

QVariantMap walkEntry(const DBDocument &Doc)
{
    // The walk keeps a copy of each document, text included, so later Get and PrintNext calls
    // never reopen the database.
    return {{QStringLiteral("number"), qint64(Doc.number)}, {QStringLiteral("type"), Doc.docType},
            {QStringLiteral("session"), Doc.session},      {QStringLiteral("moment"), Doc.moment},
            {QStringLiteral("total"), Doc.total},          {QStringLiteral("text"), Doc.text},
            {QStringLiteral("sign"), Doc.fiscalSign}};
}

int dbQueryDocumentsInSession(TZelmar &d)
{
    QMutexLocker lock(&d.mutex());
    // The previous walk is dropped first, so a failed query leaves no walk and the next step
    // returns kNoMoreDocuments.
    d.localData().remove(kWalk);
    const int session = d.SessionNumber();
    std::unique_ptr<ReceiptDatabase> db;
    if (const int rc = openDatabase(d, &db))
        return rc;
    QVariantList walk;
    for (const DBDocument &doc : db->session(session))
        walk.append(walkEntry(doc));
    d.localData()[kWalk] = walk;
    // Every new walk starts at its first entry.
    d.localData()[kWalkNext] = 0;
    return kOk;
}

// The next document of the walk, or none at its end (or with no walk begun).
std::optional<QVariantMap> nextOfWalk(TZelmar &d)
{
    const QVariantList walk = d.localData().value(kWalk).toList();
    // A missing index counts as 0. The index advances before the entry is returned, so each entry
    // is handed out once.
    const int next = d.localData().value(kWalkNext, 0).toInt();
    if (next < 0 || next >= walk.size())
        return std::nullopt;
    d.localData()[kWalkNext] = next + 1;
    return walk[next].toMap();
}

int dbGetNextDocument(TZelmar &d)
{
    QMutexLocker lock(&d.mutex());
    const auto entry = nextOfWalk(d);
    if (!entry)
        return kNoMoreDocuments;
    // Fiscal sign and text are not set here; DBPrintNextDocument prints the text from its own step
    // of the walk.
    const double moment = entry->value(QStringLiteral("moment")).toDouble();
    const double day = std::floor(moment);
    d.SetDBDocType(entry->value(QStringLiteral("type")).toInt());
    d.SetSessionNumber(entry->value(QStringLiteral("session")).toInt());
    d.SetDocumentNumber(int(entry->value(QStringLiteral("number")).toLongLong()));
    d.SetDate(day);
    d.SetTime(moment - day);
    d.SetSumm1(entry->value(QStringLiteral("total")).toLongLong());
    return kOk;
}

int dbPrintNextDocument(TZelmar &d)
{
    QMutexLocker lock(&d.mutex());
    const auto entry = nextOfWalk(d);
    if (!entry)
        return kNoMoreDocuments;
    // A separate step of the same walk: calling this after DBGetNextDocument prints the following
    // document, not the one just read. No cut follows.
    return printText(d, entry->value(QStringLiteral("text")).toString());
}

// Returns kOk and changes no property or walk state.
int clearResult(TZelmar &) { return kOk; }

// Maps each receipt-database method id to its handler. The table is returned with its length by
// receiptDatabaseLocalMethods.
constexpr LocalMethodEntry kEntries[] = {
    {MethodId::DBFindDocument, &dbFindDocument},
    {MethodId::DBPrintDocument, &dbPrintDocument},
    {MethodId::DBQueryDocumentsInSession, &dbQueryDocumentsInSession},
    {MethodId::DBGetNextDocument, &dbGetNextDocument},
    {MethodId::DBPrintNextDocument, &dbPrintNextDocument},
    {MethodId::ClearResult, &clearResult},
};

} // namespace

LocalMethodTable receiptDatabaseLocalMethods() { return {kEntries, int(std::size(kEntries))}; }

} // namespace zelmar
