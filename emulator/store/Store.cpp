#include "emulator/store/Store.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <sqlite3.h>

namespace emu {

Statement::Statement(Store &store, const char *sql) : m_store(store)
{
    const int rc = sqlite3_prepare_v2(store.m_db, sql, -1, &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        m_stmt = nullptr;
        store.noteFailure(rc);
    }
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

bool Statement::failed(int rc)
{
    m_store.noteFailure(rc);
    return false;
}

Statement &Statement::reset()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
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
    errno = 0;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    return rc == SQLITE_DONE ? false : failed(rc);
}

bool Statement::exec()
{
    if (!m_stmt)
        return false;
    int rc;
    errno = 0;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE || failed(rc);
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
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK) {
        if (error)
            *error = store->lastError();
        return nullptr;
    }
    sqlite3_busy_timeout(store->m_db, kDefaultBusyWaitMs);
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
    m_statements.clear();
    if (m_db)
        sqlite3_close(m_db);
}

// A begin() inside an open transaction opens a savepoint, so a command that runs another
// command (a raw frame carried by ExchangeBytes) gives the inner one its own commit or rollback.
bool Store::begin()
{
    if (!execute(m_depth > 0 ? "SAVEPOINT nested" : "BEGIN IMMEDIATE"))
        return false;
    ++m_depth;
    return true;
}

// The first failure of a transaction is the one the answer tells; later ones (often its
// consequences) are not kept. Outside a transaction a failure is only remembered.
void Store::noteFailure(int rc)
{
    // SQLite does not keep the system's reason for every failed write (a file over the size
    // limit gives a plain I/O error), so errno is taken as the failed call left it: the calls
    // below clear it before they start.
    const int callError = errno;
    if (m_failedDepth == 0) {
        const int systemError = sqlite3_system_errno(m_db);
        m_fault = Fault{rc, systemError != 0 ? systemError : callError, QString::fromUtf8(sqlite3_errmsg(m_db))};
    }
    if (m_depth > 0 && (m_failedDepth == 0 || m_depth < m_failedDepth))
        m_failedDepth = m_depth;
}

void Store::executeQuietly(const char *sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

// A statement stepped to a row and left there keeps its connection reading an old snapshot
// after the transaction ends; the next BEGIN IMMEDIATE then fails once another connection has
// written. Ending the outermost transaction therefore resets them all.
void Store::resetStatements()
{
    for (auto &entry : m_statements)
        entry.second->reset();
}

bool Store::commit()
{
    if (m_depth <= 1)
        resetStatements();
    if (m_failedDepth > 0 && m_failedDepth >= m_depth)
        return false;
    if (!execute(m_depth > 1 ? "RELEASE nested" : "COMMIT"))
        return false;
    if (m_depth > 0)
        --m_depth;
    return true;
}

// SQLite may already have ended the transaction itself after an I/O error or a full disk; the
// rollback then has nothing to undo and its own complaint is not a new failure.
void Store::rollback()
{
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
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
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

bool Store::has(const QString &key)
{
    return statement("SELECT 1 FROM state WHERE key = ?").bind(1, key).step();
}

QVariant Store::value(const QString &key, const QVariant &defaultValue)
{
    Statement &s = statement("SELECT value FROM state WHERE key = ?");
    s.bind(1, key);
    return s.step() ? s.column(0) : defaultValue;
}

void Store::setValue(const QString &key, const QVariant &value)
{
    statement("INSERT INTO state(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .bind(1, key)
        .bind(2, value)
        .exec();
}

void Store::removeValue(const QString &key) { statement("DELETE FROM state WHERE key = ?").bind(1, key).exec(); }

std::optional<QVariant> Store::cell(int table, int row, int field)
{
    Statement &s = statement("SELECT value FROM cells WHERE tbl = ? AND row = ? AND field = ?");
    s.bind(1, table).bind(2, row).bind(3, field);
    if (!s.step())
        return std::nullopt;
    return s.column(0);
}

void Store::setCell(int table, int row, int field, const QVariant &value)
{
    statement("INSERT INTO cells(tbl, row, field, value) VALUES(?, ?, ?, ?)"
              " ON CONFLICT(tbl, row, field) DO UPDATE SET value = excluded.value")
        .bind(1, table)
        .bind(2, row)
        .bind(3, field)
        .bind(4, value)
        .exec();
}

void Store::clearCells() { execute("DELETE FROM cells"); }

void Store::setBusyWait(int milliseconds) { sqlite3_busy_timeout(m_db, milliseconds); }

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
