#pragma once
// The virtual register's persistent state: one SQLite file (WAL) per register.
// Every command runs in one transaction, so an acknowledged change survives a crash and two
// processes that open the same file see one register.

#include <QString>
#include <QVariant>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace emu {

class Store;

// A prepared statement, reset on every use. A failure of any of its steps is noted on its store,
// which then refuses to commit the transaction it happened in.
class Statement {
public:
    Statement(Store &store, const char *sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &reset();
    Statement &bind(int index, const QVariant &value); // 1-based
    // Steps once; true when a row is available, false at the end of the rows or on an error.
    bool step();
    // Runs to completion; false on an error.
    bool exec();
    // Runs to completion without noting a failure on the store; SQLite's result code.
    int execQuietly();
    QVariant column(int index) const; // 0-based
    bool ok() const { return m_stmt != nullptr; }

    // True when the last step failed.
    bool lastFailed() const { return m_lastFailed; }

private:
    friend class Store;
    bool failed(int rc);
    // A statement left unfinished (on a row, or stopped by an error such as busy) holds its
    // snapshot, and its transaction, until it is reset; the store resets those when the
    // transaction ends.
    void setOnRow(bool onRow);
    // Before a step: a statement that changes the rows the store keeps in memory makes it
    // forget them.
    void beforeStep();

    Store &m_store;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_onRow = false;
    bool m_lastFailed = false;
    bool m_changesKeptRows = false; // writes the state or the cells, not through the store's own calls
};

class Store {
public:
    // Opens (creating when needed) the state file; null with *error set on failure. A new file
    // is marked as a register's state (SQLite application id and schema version); a file that
    // carries another mark, or tables of another program, is refused and left unchanged.
    static std::unique_ptr<Store> open(const QString &path, QString *error);
    ~Store();

    // Transactions: one per command. begin() waits while another process holds the file.
    // A read transaction takes the write lock only when it first writes; when another process
    // wrote meanwhile, that write fails busy at once (lastFailure() Busy) and the work must be
    // done again in a write transaction.
    // Nested begin()/commit()/rollback() work on a savepoint of the open transaction.
    // commit() refuses (false, nothing written) when any statement of the transaction or of a
    // savepoint committed into it failed; the caller then rolls back, and lastFailure() and
    // lastError() tell the first failure.
    enum class Access { Write, Read };
    bool begin(Access access = Access::Write);
    bool commit();
    void rollback();
    // True when a statement of the open transaction failed (and was not rolled back since).
    bool failed() const { return m_failedDepth > 0; }
    // Rows inserted, changed or deleted through this store so far (rolled back ones too): a
    // transaction that leaves it unchanged wrote nothing.
    qint64 changeCount() const;

    // Runs a statement that returns nothing (schema set-up, bulk changes).
    bool execute(const char *sql);
    // A cached prepared statement for sql; the text must stay valid (use literals).
    Statement &statement(const char *sql);

    // Scalar state by key.
    bool has(const QString &key);
    QVariant value(const QString &key, const QVariant &defaultValue = {});
    qint64 intValue(const QString &key, qint64 defaultValue = 0);
    QString strValue(const QString &key, const QString &defaultValue = {});
    void setValue(const QString &key, const QVariant &value);
    void removeValue(const QString &key);
    // The value of a key; no value when the key is not there.
    std::optional<QVariant> storedValue(const QString &key);

    // Settings table cells; no value means the model's default holds.
    std::optional<QVariant> cell(int table, int row, int field);
    void setCell(int table, int row, int field, const QVariant &value);
    void clearCells();

    QString lastError() const;
    QString path() const { return m_path; }

    // Why the first failure of the transaction (or else the last statement) happened, as far
    // as the register tells it apart: the file was held by another process for longer than the
    // wait, no room was left to write (a full disk, a file size limit), or anything else.
    enum class Failure { Busy, Full, Other };
    Failure lastFailure() const;
    // How long a statement waits for another process that holds the file.
    static constexpr int kDefaultBusyWaitMs = 10000;
    void setBusyWait(int milliseconds);

private:
    friend class Statement;
    // What went wrong with one statement: SQLite's code, the system's errno, the message.
    struct Fault {
        int code = 0;
        int systemError = 0;
        QString message;
    };

    Store() = default;
    QString checkOwnership();
    void resetStatements();
    // The rows of the state and cells tables read or written in this file's present version are
    // kept in memory and read from there within a transaction. A commit of another connection
    // (seen when a transaction begins), a rollback, a failure or a statement that changes those
    // tables behind the store's back makes the store forget them.
    void checkKeptRows();
    void forgetKeptRows();
    // The value of a key as kept in memory (read first when it is not); valid until the next
    // change of the state through the store.
    const std::optional<QVariant> &keptValue(const QString &key);
    // A statement of the store's own that keeps the kept rows up to date itself.
    Statement &ownStatement(const char *sql);
    // Notes, while a statement is prepared, whether it changes the state or the cells.
    static int authorize(void *store, int action, const char *table, const char *, const char *, const char *);
    using CellKey = std::tuple<int, int, int>;
    // Copies the write-ahead log back into the file on a thread of its own (see Store.cpp).
    class Checkpointer;
    static constexpr int kCheckpointPages = 1000;
    // A log this long means the copier cannot keep up (commands come back to back): the command
    // that finds it so copies the log back and starts it again itself, waiting for readers of
    // other processes at most kLogLimitWaitMs. When a reader still holds the log after that,
    // the next try waits until the log has grown by kCheckpointPages more.
    static constexpr int kLogLimitPages = 4000;
    static constexpr int kLogLimitWaitMs = 200;
    static int walCommitted(void *store, sqlite3 *db, const char *name, int pages);
    // Runs a transaction control statement (prepared once); false, noted, on a failure.
    bool control(const char *sql);
    // Records a failed statement against the open transaction (or savepoint).
    void noteFailure(int rc);
    // Runs sql without noting a failure (ending a transaction SQLite may have ended itself).
    void executeQuietly(const char *sql);

    sqlite3 *m_db = nullptr;
    QString m_path;
    int m_depth = 0;       // open transaction (1) and savepoints within it
    int m_failedDepth = 0; // the outermost level whose work holds a failed statement; 0: none
    std::optional<Fault> m_fault; // the first failure of the transaction, kept until the next one
    std::map<const char *, std::unique_ptr<Statement>> m_statements;
    std::vector<Statement *> m_onRow; // statements stepped, not run to their end, and not reset since
    // Keys are short names looked up many times per command: a cheap hash of their characters
    // instead of the toolkit's seeded one.
    struct KeyHash {
        size_t operator()(const QString &key) const noexcept
        {
            return std::hash<std::u16string_view>{}(std::u16string_view(QStringView(key).utf16(), size_t(key.size())));
        }
    };
    std::unordered_map<QString, std::optional<QVariant>, KeyHash> m_keptValues; // no value: no such key
    std::optional<QVariant> m_unkeptValue; // a value read outside a transaction
    std::map<CellKey, std::optional<QVariant>> m_keptCells;
    qint64 m_dataVersion = -1;
    bool m_preparedChangesKeptRows = false; // set by authorize()
    std::unique_ptr<Checkpointer> m_checkpointer; // made when the log first grows past kCheckpointPages
    int m_busyWaitMs = kDefaultBusyWaitMs;
    int m_logLimitPages = kLogLimitPages; // where the next copy within a command is tried
};

} // namespace emu
