#include "emulator/store/Store.h"

#include <QDir>
#include <QFileInfo>
#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>
#include <sqlite3.h>

namespace emu {

Statement::Statement(Store &store, const char *sql) : m_store(store)
{
    store.m_preparedChangesKeptRows = false;
    const int rc = sqlite3_prepare_v2(store.m_db, sql, -1, &m_stmt, nullptr);
    m_changesKeptRows = std::exchange(store.m_preparedChangesKeptRows, false);
    if (rc != SQLITE_OK) {
        m_stmt = nullptr;
        store.noteFailure(rc);
    }
}

void Statement::beforeStep()
{
    errno = 0;
    if (m_changesKeptRows)
        m_store.forgetKeptRows();
}

Statement::~Statement()
{
    setOnRow(false);
    sqlite3_finalize(m_stmt);
}

void Statement::setOnRow(bool onRow)
{
    if (onRow == m_onRow)
        return;
    m_onRow = onRow;
    auto &list = m_store.m_onRow;
    if (onRow)
        list.push_back(this);
    else
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool Statement::failed(int rc)
{
    m_lastFailed = true;
    m_store.noteFailure(rc);
    return false;
}

Statement &Statement::reset()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    setOnRow(false);
    return *this;
}

Statement &Statement::bind(int index, const QVariant &value)
{
    if (!m_stmt)
        return *this;
    int rc = SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        rc = sqlite3_bind_null(m_stmt, index);
        break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
        break;
    case QMetaType::Double:
        rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        rc = sqlite3_bind_blob(m_stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
        failed(rc);
    return *this;
}

bool Statement::step()
{
    if (!m_stmt)
        return false;
    beforeStep();
    m_lastFailed = false;
    const int rc = sqlite3_step(m_stmt);
    setOnRow(rc != SQLITE_DONE);
    if (rc == SQLITE_ROW)
        return true;
    return rc == SQLITE_DONE ? false : failed(rc);
}

bool Statement::exec()
{
    if (!m_stmt)
        return false;
    beforeStep();
    m_lastFailed = false;
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    setOnRow(rc != SQLITE_DONE);
    return rc == SQLITE_DONE || failed(rc);
}

int Statement::execQuietly()
{
    if (!m_stmt)
        return SQLITE_MISUSE;
    beforeStep();
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    setOnRow(rc != SQLITE_DONE);
    return rc;
}

QVariant Statement::column(int index) const
{
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER: return QVariant(static_cast<qint64>(sqlite3_column_int64(m_stmt, index)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, index));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index)),
                                          sqlite3_column_bytes(m_stmt, index)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, index)),
                                   sqlite3_column_bytes(m_stmt, index)));
    default: return QVariant();
    }
}

namespace {

// A register state file carries SQLite's application id and its schema version (user_version).
constexpr int kApplicationId = 0x5A4C4D52; // "ZLMR"
constexpr int kSchemaVersion = 1;

// The first column of the first row of sql, or -1 when there is none.
qint64 queryInt(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    qint64 value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

} // namespace

// Copies the write-ahead log back into the state file away from the commands. A commit appends
// to the log, which is what makes it last; copying the log back waits for the disk twice, so it
// runs on a thread and a connection of its own once the log has grown past kCheckpointPages,
// as SQLite would otherwise do within the commit that crosses that size.
class Store::Checkpointer {
public:
    explicit Checkpointer(const QString &path) : m_path(path.toUtf8()), m_thread([this] { run(); }) {}
    ~Checkpointer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_one();
        m_thread.join();
    }
    Checkpointer(const Checkpointer &) = delete;
    Checkpointer &operator=(const Checkpointer &) = delete;

    void logGrew()
    {
        if (m_due.exchange(true))
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cv.notify_one();
    }

private:
    // A connection of its own to the file; null when it cannot be had now. A connection finds
    // the file's log when it first reads the file.
    sqlite3 *openLog() const
    {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(m_path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK
            && sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK)
            return db;
        sqlite3_close(db);
        return nullptr;
    }

    void run()
    {
        sqlite3 *db = nullptr;
        bool unfinished = false;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (unfinished)
                    m_cv.wait_for(lock, kRetryPause, [this] { return m_stop; });
                else
                    m_cv.wait(lock, [this] { return m_stop || m_due; });
                if (m_stop)
                    break;
            }
            // Cleared before the copy: the log growing meanwhile asks for another.
            m_due = false;
            if (!db)
                db = openLog();
            // A passive copy takes no lock that a command waits for. What it cannot copy now (a
            // reader still needs it, or the file was held at that moment) is tried again after a
            // pause, not when the log next grows: no command may come for a long time.
            int logged = -1, copied = -1;
            const int rc =
                db ? sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) : SQLITE_BUSY;
            unfinished = rc != SQLITE_OK || copied < logged;
        }
        sqlite3_close(db);
    }
    static constexpr std::chrono::milliseconds kRetryPause{100};

    const QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    std::atomic<bool> m_due{false};
    std::thread m_thread; // last: it starts once the rest is ready
};

int Store::walCommitted(void *store, sqlite3 *db, const char *, int pages)
{
    auto *self = static_cast<Store *>(store);
    if (pages < kLogLimitPages) {
        self->m_logLimitPages = kLogLimitPages; // the log was started again
    } else if (pages >= self->m_logLimitPages) {
        // The commit is done; this copy only delays the command's answer. What a reader still
        // needs after the wait stays for the copier, and for a later command.
        sqlite3_busy_timeout(db, kLogLimitWaitMs);
        const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
        sqlite3_busy_timeout(db, self->m_busyWaitMs);
        self->m_logLimitPages = rc == SQLITE_OK ? kLogLimitPages : pages + kCheckpointPages;
    }
    if (pages >= kCheckpointPages) {
        if (!self->m_checkpointer)
            self->m_checkpointer = std::make_unique<Checkpointer>(self->m_path);
        self->m_checkpointer->logGrew();
    }
    return SQLITE_OK;
}

// Tells what the file is before anything is written to it: empty, a register state (marked, or
// made before files were marked: a "state" table that names the model), or someone else's.
// Empty when the file may be used; otherwise why not.
QString Store::checkOwnership()
{
    const qint64 tables = queryInt(m_db, "SELECT count(*) FROM sqlite_master");
    if (tables < 0)
        return lastError();
    const qint64 applicationId = queryInt(m_db, "PRAGMA application_id");
    const qint64 version = queryInt(m_db, "PRAGMA user_version");
    const QString file = QDir::toNativeSeparators(m_path);
    if (applicationId == kApplicationId) {
        if (version > kSchemaVersion)
            return QStringLiteral("%1 was made by a newer register (state version %2, this one knows %3); it is left unchanged")
                .arg(file).arg(version).arg(kSchemaVersion);
        return {};
    }
    const bool unmarkedState = applicationId == 0
        && queryInt(m_db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'state'") == 1
        && queryInt(m_db, "SELECT count(*) FROM state WHERE key = 'model'") == 1;
    if (tables == 0 || unmarkedState)
        return {};
    return QStringLiteral("%1 is not a virtual register's state file (it belongs to another program); it is left unchanged")
        .arg(file);
}

std::unique_ptr<Store> Store::open(const QString &path, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::unique_ptr<Store> store(new Store);
    store->m_path = path;
    if (sqlite3_open_v2(path.toUtf8().constData(), &store->m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        if (error)
            *error = store->lastError();
        return nullptr;
    }
    sqlite3_busy_timeout(store->m_db, kDefaultBusyWaitMs);
    sqlite3_set_authorizer(store->m_db, &Store::authorize, store.get());
    // Takes the place of SQLite's own copying at commit.
    sqlite3_wal_hook(store->m_db, &Store::walCommitted, store.get());
    if (const QString refused = store->checkOwnership(); !refused.isEmpty()) {
        if (error)
            *error = refused;
        return nullptr;
    }
    const bool ok = store->execute("PRAGMA journal_mode=WAL")
        && store->execute("PRAGMA synchronous=NORMAL")
        && store->execute("CREATE TABLE IF NOT EXISTS state(key TEXT PRIMARY KEY, value) WITHOUT ROWID")
        && store->execute("CREATE TABLE IF NOT EXISTS cells(tbl INTEGER, row INTEGER, field INTEGER, value,"
                          " PRIMARY KEY(tbl, row, field)) WITHOUT ROWID")
        && store->execute("CREATE TABLE IF NOT EXISTS tape(id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL,"
                          " text TEXT, font INTEGER, data BLOB)")
        && store->execute("CREATE TABLE IF NOT EXISTS graphics(buffer INTEGER, line INTEGER, data BLOB,"
                          " PRIMARY KEY(buffer, line)) WITHOUT ROWID")
        && store->execute(QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId).toUtf8().constData())
        && store->execute(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion).toUtf8().constData());
    if (!ok) {
        if (error)
            *error = store->lastError();
        return nullptr;
    }
    return store;
}

Store::~Store()
{
    // The checkpointer's connection closes first: the last one to close copies the whole log
    // back and removes it.
    m_checkpointer.reset();
    m_statements.clear();
    if (m_db)
        sqlite3_close(m_db);
}

// A begin() inside an open transaction opens a savepoint, so a command that runs another
// command (a raw frame carried by ExchangeBytes) gives the inner one its own commit or rollback.
bool Store::begin(Access access)
{
    if (!control(m_depth > 0 ? "SAVEPOINT nested" : access == Access::Read ? "BEGIN" : "BEGIN IMMEDIATE"))
        return false;
    ++m_depth;
    if (m_depth == 1)
        checkKeptRows();
    return true;
}

// PRAGMA data_version changes when another connection has committed since it was last read.
void Store::checkKeptRows()
{
    Statement &s = statement("PRAGMA data_version");
    const qint64 version = s.step() ? s.column(0).toLongLong() : -1;
    s.reset();
    if (version < 0 || version != m_dataVersion)
        forgetKeptRows();
    m_dataVersion = version;
}

void Store::forgetKeptRows()
{
    m_keptValues.clear();
    m_keptCells.clear();
}

int Store::authorize(void *store, int action, const char *table, const char *, const char *, const char *)
{
    if ((action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) && table
        && (std::strcmp(table, "state") == 0 || std::strcmp(table, "cells") == 0))
        static_cast<Store *>(store)->m_preparedChangesKeptRows = true;
    return SQLITE_OK;
}

Statement &Store::ownStatement(const char *sql)
{
    Statement &s = statement(sql);
    s.m_changesKeptRows = false;
    return s;
}

// The first failure of a transaction is the one the answer tells; later ones (often its
// consequences) are not kept. Outside a transaction a failure is only remembered.
void Store::noteFailure(int rc)
{
    // SQLite does not keep the system's reason for every failed write (a file over the size
    // limit gives a plain I/O error), so errno is taken as the failed call left it: the calls
    // below clear it before they start.
    const int callError = errno;
    forgetKeptRows();
    if (m_failedDepth == 0) {
        const int systemError = sqlite3_system_errno(m_db);
        m_fault = Fault{rc, systemError != 0 ? systemError : callError, QString::fromUtf8(sqlite3_errmsg(m_db))};
    }
    if (m_depth > 0 && (m_failedDepth == 0 || m_depth < m_failedDepth))
        m_failedDepth = m_depth;
}

void Store::executeQuietly(const char *sql)
{
    Statement &s = statement(sql);
    s.execQuietly();
    s.reset();
}

// A transaction statement that failed (busy, say) would stay in progress until reset, and
// keep the transaction from ending; it is reset at once.
bool Store::control(const char *sql)
{
    Statement &s = statement(sql);
    const bool ok = s.exec();
    s.reset();
    return ok;
}

// A statement stepped to a row and left there keeps its connection reading an old snapshot
// after the transaction ends; the next BEGIN IMMEDIATE then fails once another connection has
// written. Ending the outermost transaction therefore resets every such statement.
void Store::resetStatements()
{
    while (!m_onRow.empty())
        m_onRow.back()->reset();
}

qint64 Store::changeCount() const { return sqlite3_total_changes64(m_db); }

bool Store::commit()
{
    if (m_depth <= 1)
        resetStatements();
    if (m_failedDepth > 0 && m_failedDepth >= m_depth)
        return false;
    if (!control(m_depth > 1 ? "RELEASE nested" : "COMMIT"))
        return false;
    if (m_depth > 0)
        --m_depth;
    return true;
}

// SQLite may already have ended the transaction itself after an I/O error or a full disk; the
// rollback then has nothing to undo and its own complaint is not a new failure.
void Store::rollback()
{
    forgetKeptRows();
    if (m_depth > 1) {
        executeQuietly("ROLLBACK TO nested");
        executeQuietly("RELEASE nested");
    } else {
        resetStatements();
        executeQuietly("ROLLBACK");
    }
    if (m_failedDepth >= m_depth)
        m_failedDepth = 0;
    if (m_depth > 0)
        --m_depth;
}

bool Store::execute(const char *sql)
{
    errno = 0;
    m_preparedChangesKeptRows = false;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (std::exchange(m_preparedChangesKeptRows, false))
        forgetKeptRows();
    if (rc == SQLITE_OK)
        return true;
    noteFailure(rc);
    return false;
}

// A statement that could not be prepared (its table not made yet, say) is prepared again on its
// next use, so the failure is noted in every transaction that uses it.
Statement &Store::statement(const char *sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.emplace(sql, std::make_unique<Statement>(*this, sql)).first;
    else if (!it->second->ok())
        it->second = std::make_unique<Statement>(*this, sql);
    return it->second->reset();
}

namespace {

// A value as the file gives it back once written: bound as Statement::bind binds it, read as
// Statement::column reads it.
QVariant storedForm(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType: return QVariant();
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return QVariant(static_cast<qint64>(value.toLongLong()));
    case QMetaType::Double: {
        const double d = value.toDouble();
        return std::isnan(d) ? QVariant() : QVariant(d); // SQLite keeps NaN as NULL
    }
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        return QVariant(b.isEmpty() ? QByteArray() : b); // an empty blob reads back null
    }
    default: return QVariant(QString::fromUtf8(value.toString().toUtf8()));
    }
}

} // namespace

const std::optional<QVariant> &Store::keptValue(const QString &key)
{
    if (m_depth > 0)
        if (const auto it = m_keptValues.find(key); it != m_keptValues.end())
            return it->second;
    Statement &s = ownStatement("SELECT value FROM state WHERE key = ?");
    s.bind(1, key);
    std::optional<QVariant> v;
    if (s.step())
        v = s.column(0);
    s.reset();
    if (m_depth > 0 && !s.lastFailed())
        return m_keptValues.insert_or_assign(key, std::move(v)).first->second;
    m_unkeptValue = std::move(v);
    return m_unkeptValue;
}

std::optional<QVariant> Store::storedValue(const QString &key) { return keptValue(key); }

bool Store::has(const QString &key) { return keptValue(key).has_value(); }

QVariant Store::value(const QString &key, const QVariant &defaultValue)
{
    const std::optional<QVariant> &v = keptValue(key);
    return v ? *v : defaultValue;
}

qint64 Store::intValue(const QString &key, qint64 defaultValue)
{
    const std::optional<QVariant> &v = keptValue(key);
    return v ? v->toLongLong() : defaultValue;
}

QString Store::strValue(const QString &key, const QString &defaultValue)
{
    const std::optional<QVariant> &v = keptValue(key);
    return v ? v->toString() : defaultValue;
}

void Store::setValue(const QString &key, const QVariant &value)
{
    const bool ok = ownStatement("INSERT INTO state(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value")
                        .bind(1, key)
                        .bind(2, value)
                        .exec();
    if (ok && m_depth > 0)
        m_keptValues.insert_or_assign(key, storedForm(value));
    else
        m_keptValues.erase(key);
}

void Store::removeValue(const QString &key)
{
    if (ownStatement("DELETE FROM state WHERE key = ?").bind(1, key).exec() && m_depth > 0)
        m_keptValues.insert_or_assign(key, std::nullopt);
    else
        m_keptValues.erase(key);
}

std::optional<QVariant> Store::cell(int table, int row, int field)
{
    const CellKey key{table, row, field};
    if (m_depth > 0)
        if (const auto it = m_keptCells.find(key); it != m_keptCells.end())
            return it->second;
    Statement &s = ownStatement("SELECT value FROM cells WHERE tbl = ? AND row = ? AND field = ?");
    s.bind(1, table).bind(2, row).bind(3, field);
    std::optional<QVariant> v;
    if (s.step())
        v = s.column(0);
    s.reset();
    if (m_depth > 0 && !s.lastFailed())
        m_keptCells[key] = v;
    return v;
}

void Store::setCell(int table, int row, int field, const QVariant &value)
{
    const bool ok = ownStatement("INSERT INTO cells(tbl, row, field, value) VALUES(?, ?, ?, ?)"
                                 " ON CONFLICT(tbl, row, field) DO UPDATE SET value = excluded.value")
                        .bind(1, table)
                        .bind(2, row)
                        .bind(3, field)
                        .bind(4, value)
                        .exec();
    const CellKey key{table, row, field};
    if (ok && m_depth > 0)
        m_keptCells[key] = storedForm(value);
    else
        m_keptCells.erase(key);
}

void Store::clearCells() { execute("DELETE FROM cells"); }

void Store::setBusyWait(int milliseconds)
{
    m_busyWaitMs = milliseconds;
    sqlite3_busy_timeout(m_db, milliseconds);
}

Store::Failure Store::lastFailure() const
{
    const int code = m_fault ? m_fault->code : m_db ? sqlite3_errcode(m_db) : SQLITE_CANTOPEN;
    const int systemError = m_fault ? m_fault->systemError : m_db ? sqlite3_system_errno(m_db) : 0;
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Failure::Busy;
    case SQLITE_FULL:
        return Failure::Full;
    case SQLITE_IOERR:
        // A write refused for want of room: the disk, the user's quota or the file size limit.
        return systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG ? Failure::Full : Failure::Other;
    default:
        return Failure::Other;
    }
}

QString Store::lastError() const
{
    if (m_fault)
        return m_fault->message;
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("no database");
}

} // namespace emu
