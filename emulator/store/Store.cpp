#include "emulator/store/Store.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace emu {

Statement::Statement(sqlite3 *db, const char *sql) : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        m_stmt = nullptr;
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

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
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        sqlite3_bind_null(m_stmt, index);
        break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(m_stmt, index, value.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        sqlite3_bind_blob(m_stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    return *this;
}

bool Statement::step() { return m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW; }

bool Statement::exec()
{
    if (!m_stmt)
        return false;
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE;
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
    sqlite3_busy_timeout(store->m_db, 10000);
    const bool ok = store->execute("PRAGMA journal_mode=WAL")
        && store->execute("PRAGMA synchronous=NORMAL")
        && store->execute("CREATE TABLE IF NOT EXISTS state(key TEXT PRIMARY KEY, value) WITHOUT ROWID")
        && store->execute("CREATE TABLE IF NOT EXISTS cells(tbl INTEGER, row INTEGER, field INTEGER, value,"
                          " PRIMARY KEY(tbl, row, field)) WITHOUT ROWID")
        && store->execute("CREATE TABLE IF NOT EXISTS tape(id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL,"
                          " text TEXT, font INTEGER, data BLOB)")
        && store->execute("CREATE TABLE IF NOT EXISTS graphics(buffer INTEGER, line INTEGER, data BLOB,"
                          " PRIMARY KEY(buffer, line)) WITHOUT ROWID");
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
    if (!execute(m_depth > 1 ? "RELEASE nested" : "COMMIT"))
        return false;
    if (m_depth > 0)
        --m_depth;
    return true;
}

void Store::rollback()
{
    if (m_depth > 1) {
        execute("ROLLBACK TO nested");
        execute("RELEASE nested");
    } else {
        resetStatements();
        execute("ROLLBACK");
    }
    if (m_depth > 0)
        --m_depth;
}

bool Store::execute(const char *sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Statement &Store::statement(const char *sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.emplace(sql, std::make_unique<Statement>(m_db, sql)).first;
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

QString Store::lastError() const { return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("no database"); }

} // namespace emu
