/*
 * Keeps the documents of one fiscal storage in an SQLite file named after the storage's serial,
 * with one row per document number and an index on session and number. open checks the serial,
 * creates the folder, opens the file with a busy time-out and creates the schema if it is missing.
 * Query wraps each prepared statement so that it is finalised on every return path. add writes a
 * whole batch in one immediate transaction, while find and session read rows through kSelect and
 * rowOf, whose column order must match. The folder comes from an explicit path, else the driver
 * setting, else a per-user default.
 */
#include "driver/local/ReceiptDatabase.h"

#include "common/DriverTypes.h"
#include "driver/settings/DriverSettings.h"

#include <QDir>
#include <QRegularExpression>

#include <sqlite3.h>

namespace zelmar {

namespace {

// How long a statement waits for another connection's lock before failing with SQLITE_BUSY.
constexpr int kBusyWaitMs = 5000;
constexpr qsizetype kMaxSerialLength = 32;
const QString kSettingsGroup = QStringLiteral("ReceiptDatabase");
const QString kFolderKey = QStringLiteral("Folder");

const char *const kSchema = "CREATE TABLE IF NOT EXISTS documents ("
                            " number INTEGER PRIMARY KEY, doc_type INTEGER NOT NULL, session INTEGER NOT NULL,"
                            " moment REAL NOT NULL, fiscal_sign TEXT NOT NULL, total INTEGER NOT NULL, text TEXT NOT NULL);"
                            "CREATE INDEX IF NOT EXISTS documents_session ON documents(session, number);";

// A prepared statement that finalises itself.
class Query {
public:
    // The result of prepare is not kept. A failed prepare leaves FStmt null, which ok() reports
    // and step() turns into SQLITE_ERROR.
    Query(sqlite3 *Db, const char *Sql) { sqlite3_prepare_v2(Db, Sql, -1, &FStmt, nullptr); }
    ~Query() { sqlite3_finalize(FStmt); }
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    bool ok() const { return FStmt != nullptr; }
    void bind(int Index, qint64 Value) { sqlite3_bind_int64(FStmt, Index, Value); }
    void bind(int Index, double Value) { sqlite3_bind_double(FStmt, Index, Value); }
    void bind(int Index, const QString &Value)
    {
        const QByteArray utf8 = Value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, because utf8 is destroyed when bind
        // returns.
        sqlite3_bind_text(FStmt, Index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    int step() { return FStmt ? sqlite3_step(FStmt) : SQLITE_ERROR; }
    qint64 integer(int Column) const { return sqlite3_column_int64(FStmt, Column); }
    double real(int Column) const { return sqlite3_column_double(FStmt, Column); }
    QString text(int Column) const
    {
        // A NULL column gives a null pointer and so an empty string. The byte count is used rather
        // than a NUL terminator.
        const auto *chars = reinterpret_cast<const char *>(sqlite3_column_text(FStmt, Column));
        return chars ? QString::fromUtf8(chars, sqlite3_column_bytes(FStmt, Column)) : QString();
    }

private:
    sqlite3_stmt *FStmt = nullptr;
};

const char *const kSelect = "SELECT number, doc_type, session, moment, fiscal_sign, total, text FROM documents ";

// Column indices 0..6 follow the column order of kSelect.
DBDocument rowOf(const Query &q)
{
    DBDocument d;
    d.number = static_cast<quint32>(q.integer(0));
    d.docType = int(q.integer(1));
    d.session = int(q.integer(2));
    d.moment = q.real(3);
    d.fiscalSign = q.text(4);
    d.total = q.integer(5);
    d.text = q.text(6);
    return d;
}

// Only ASCII letters and digits, 1 to 32 of them, are accepted. A serial with no dot, slash or
// backslash keeps the file name inside Folder. An empty serial fails because the pattern needs at
// least one character.
bool validSerial(const QString &Serial)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Za-z]+$"));
    return Serial.size() <= kMaxSerialLength && pattern.match(Serial).hasMatch();
}

} // namespace

int dbDocTypeOfOperation(int operationType)
{
    switch (operationType) {
    case 1: return kDBIncome;
    case 2: return kDBIncomeReturn;
    case 3: return kDBOutcome;
    case 4: return kDBOutcomeReturn;
    default: return kDBNotReceipt;
    }
}

QString ReceiptDatabase::fileName(const QString &Folder, const QString &Serial)
{
    return QDir(Folder).filePath(Serial + QStringLiteral(".sqlite"));
}

std::unique_ptr<ReceiptDatabase> ReceiptDatabase::open(const QString &Folder, const QString &Serial, QString *Error)
{
    if (!validSerial(Serial)) {
        *Error = QStringLiteral("not a storage serial number: ") + Serial;
        return nullptr;
    }
    if (!QDir().mkpath(Folder)) {
        *Error = QStringLiteral("cannot make the folder ") + Folder;
        return nullptr;
    }
    sqlite3 *db = nullptr;
    const QByteArray path = fileName(Folder, Serial).toUtf8();
    // FULLMUTEX lets the handle be shared between threads. The schema statements use IF NOT
    // EXISTS, so reopening an existing file leaves it unchanged.
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK
        || sqlite3_busy_timeout(db, kBusyWaitMs) != SQLITE_OK || sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        *Error = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        // The handle is closed on every failure path; closing a null handle does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<ReceiptDatabase>(new ReceiptDatabase(db));
}

ReceiptDatabase::~ReceiptDatabase() { sqlite3_close(FDb); }

quint32 ReceiptDatabase::lastNumber() const
{
    // COALESCE turns the MAX of an empty table into 0. A failed step also yields 0.
    Query q(FDb, "SELECT COALESCE(MAX(number), 0) FROM documents");
    return q.step() == SQLITE_ROW ? static_cast<quint32>(q.integer(0)) : 0;
}

bool ReceiptDatabase::add(const std::vector<DBDocument> &Documents)
{
    // An empty batch succeeds without opening a transaction, which lets callers flush a leftover
    // batch unconditionally.
    if (Documents.empty())
        return true;
    // IMMEDIATE takes the write lock before the first insert, so a busy database fails here rather
    // than midway through the batch.
    if (sqlite3_exec(FDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    bool ok = true;
    {
        for (const DBDocument &d : Documents) {
            if (!ok)
                break;
            // INSERT OR REPLACE overwrites a document already held under the same number instead
            // of failing on the primary key.
            Query row(FDb, "INSERT OR REPLACE INTO documents (number, doc_type, session, moment, fiscal_sign, total, text)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?)");
            row.bind(1, qint64(d.number));
            row.bind(2, qint64(d.docType));
            row.bind(3, qint64(d.session));
            row.bind(4, d.moment);
            row.bind(5, d.fiscalSign);
            row.bind(6, d.total);
            row.bind(7, d.text);
            ok = row.step() == SQLITE_DONE;
        }
    }
    if (ok)
        ok = sqlite3_exec(FDb, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    // A failed insert or a failed COMMIT rolls back the whole batch, so none of it is kept.
    if (!ok)
        sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

std::optional<DBDocument> ReceiptDatabase::find(quint32 Number) const
{
    // kSelect ends with a space, so the appended WHERE clause forms valid SQL.
    Query q(FDb, (QByteArray(kSelect) + "WHERE number = ?").constData());
    q.bind(1, qint64(Number));
    if (q.step() != SQLITE_ROW)
        return std::nullopt;
    return rowOf(q);
}

std::vector<DBDocument> ReceiptDatabase::session(int Session) const
{
    // This query can be served by the documents_session index on (session, number).
    Query q(FDb, (QByteArray(kSelect) + "WHERE session = ? ORDER BY number").constData());
    q.bind(1, qint64(Session));
    std::vector<DBDocument> documents;
    while (q.step() == SQLITE_ROW)
        documents.push_back(rowOf(q));
    return documents;
}

QString receiptDatabaseSetting()
{
    auto settings = openDriverSettings();
    return settings->value(kSettingsGroup + QLatin1Char('/') + kFolderKey).toString();
}

void setReceiptDatabaseSetting(const QString &Folder)
{
    auto settings = openDriverSettings();
    settings->setValue(kSettingsGroup + QLatin1Char('/') + kFolderKey, Folder);
    settings->sync();
}

QString receiptDatabaseFolder(const QString &Path)
{
    // The path is trimmed before use. For example, "  " falls through to the setting, and " /tmp/r
    // " becomes "/tmp/r".
    if (!Path.trimmed().isEmpty())
        return Path.trimmed();
    const QString setting = receiptDatabaseSetting();
    if (!setting.trimmed().isEmpty())
        return setting.trimmed();
    return GetUserBrannockPath() + QStringLiteral("/receipts");
}

} // namespace zelmar
