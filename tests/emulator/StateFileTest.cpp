// The register's state file: marked as a register's, someone else's file refused and left as
// it was, and a failure of the register's own memory answered with a code that says so.
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "emulator/engine/Clock.h"
#include "emulator/engine/Engine.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/StatusState.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// A raw SQLite connection to a file, as another program has it.
class RawDb {
public:
    // Waits for the file as the register's own processes do, rather than failing at once while
    // the register's background work holds it for a moment.
    explicit RawDb(const QString &path)
    {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        sqlite3_busy_timeout(m_db, 10000);
    }
    ~RawDb() { sqlite3_close(m_db); }
    bool exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    qint64 number(const char *sql)
    {
        sqlite3_stmt *stmt = nullptr;
        qint64 v = -1;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            v = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return v;
    }

private:
    sqlite3 *m_db = nullptr;
};

QByteArray digestOf(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

struct ForeignFile {
    const char *name;
    const char *setup; // SQL run on a fresh file by "another program"
    const char *said;  // what the refusal says
};

const ForeignFile kForeign[] = {
    {"OtherProgramsTables", "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT); INSERT INTO notes(text) VALUES('x')",
     "belongs to another program"},
    {"OtherProgramsMark", "PRAGMA application_id = 1234; CREATE TABLE state(key TEXT PRIMARY KEY, value)",
     "belongs to another program"},
    {"NewerRegister", "PRAGMA application_id = 1514949970; PRAGMA user_version = 99; CREATE TABLE t(x)",
     "newer register"},
};

class ForeignStateFile : public ::testing::TestWithParam<ForeignFile> {};
INSTANTIATE_TEST_SUITE_P(Files, ForeignStateFile, ::testing::ValuesIn(kForeign),
                         [](const auto &info) { return std::string(info.param.name); });

// The driver on a built-in register kept in the file at Path, with the system administrator's
// password.
void OnTheBuiltInRegister(TZelmar &Driver, const QString &Path)
{
    Driver.SetConnectionType(zelmar::kConnectionBuiltIn);
    Driver.SetEmulatorStateFile(Path);
    Driver.SetPassword(30);
}

// A number cell the tests may change freely (table 17, row 1, field 66: 1 to 11).
void AtTheTestCell(TZelmar &Driver)
{
    Driver.SetTableNumber(17);
    Driver.SetRowNumber(1);
    Driver.SetFieldNumber(66);
}

// The driver at the test cell of a built-in register kept in a new file of its own.
struct TestCellOfANewRegister {
    TestCellOfANewRegister()
    {
        OnTheBuiltInRegister(driver, path);
        AtTheTestCell(driver);
    }
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/register.sqlite");
    TZelmar driver;
};

// Another process's reader that keeps the state from before the test cell was first written,
// until it commits.
void HoldTheStateBeforeTheTestCell(RawDb &Reader)
{
    ASSERT_TRUE(Reader.exec("BEGIN"));
    ASSERT_EQ(Reader.number("SELECT count(*) FROM cells WHERE tbl = 17 AND row = 1 AND field = 66"), 0);
}

// Writes the test cell with the next of its values (1 to 11 in turn): a write that changes it,
// so adds a page to the file's log.
int WriteTheTestCellAgain(TZelmar &Driver)
{
    Driver.SetValueOfFieldInteger(Driver.ValueOfFieldInteger() % 11 + 1);
    return Driver.WriteTable();
}

} // namespace

TEST(StateFile, ANewFileIsMarkedAndAnUnmarkedRegisterFileIsAdoptedAndMarked)
{
    QTemporaryDir dir;
    const QString fresh = dir.path() + QStringLiteral("/fresh.sqlite");
    {
        emu::Engine engine(fresh, {});
        ASSERT_TRUE(engine.isOpen()) << engine.error().toStdString();
    }
    RawDb marked(fresh);
    const qint64 applicationId = marked.number("PRAGMA application_id");
    EXPECT_NE(applicationId, 0);
    EXPECT_GE(marked.number("PRAGMA user_version"), 1);

    // A register file from before the mark: the register's tables, no mark.
    const QString older = dir.path() + QStringLiteral("/older.sqlite");
    {
        RawDb raw(older);
        ASSERT_TRUE(raw.exec("CREATE TABLE state(key TEXT PRIMARY KEY, value) WITHOUT ROWID;"
                             "INSERT INTO state VALUES('model', 'x')"));
    }
    {
        emu::Engine engine(older, {});
        ASSERT_TRUE(engine.isOpen()) << engine.error().toStdString();
    }
    EXPECT_EQ(RawDb(older).number("PRAGMA application_id"), applicationId);
}

TEST_P(ForeignStateFile, IsRefusedWithAClearMessageAndLeftUnchanged)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/other.sqlite");
    {
        RawDb raw(path);
        ASSERT_TRUE(raw.exec(GetParam().setup));
    }
    const QByteArray before = digestOf(path);
    emu::Engine engine(path, {});
    EXPECT_FALSE(engine.isOpen());
    EXPECT_TRUE(engine.error().contains(QString::fromLatin1(GetParam().said))) << engine.error().toStdString();
    EXPECT_TRUE(engine.error().contains(QStringLiteral("other.sqlite"))) << engine.error().toStdString();
    EXPECT_EQ(digestOf(path), before);
    EXPECT_EQ(RawDb(path).number("SELECT count(*) FROM sqlite_master WHERE name = 'cells'"), 0);
}

TEST(StateFile, MemoryHeldByAnotherProcessPastTheWaitHasItsOwnCode)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/register.sqlite");
    auto engine = emu::Engine::shared(path);
    ASSERT_TRUE(engine->isOpen()) << engine->error().toStdString();
    engine->setBusyWait(100);
    TZelmar driver;
    OnTheBuiltInRegister(driver, path);
    ASSERT_EQ(driver.GetShortECRStatus(), 0);

    AtTheTestCell(driver);
    ASSERT_EQ(driver.ReadTable(), 0);
    const int before = driver.ValueOfFieldInteger();
    const int after = before % 11 + 1;
    driver.SetValueOfFieldInteger(after);

    RawDb other(path);
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));
    EXPECT_EQ(driver.WriteTable(), zelmar::kRegStateBusy);
    EXPECT_EQ(driver.ResultCodeDescription(), zelmar::resultCodeText(zelmar::kRegStateBusy));
    // A query changes nothing: it is answered from the state as last committed meanwhile.
    EXPECT_EQ(driver.GetShortECRStatus(), 0);
    EXPECT_EQ(driver.ReadTable(), 0);
    EXPECT_EQ(driver.ValueOfFieldInteger(), before);
    ASSERT_TRUE(other.exec("COMMIT"));
    driver.SetValueOfFieldInteger(after);
    EXPECT_EQ(driver.WriteTable(), 0);
    EXPECT_EQ(driver.ReadTable(), 0);
    EXPECT_EQ(driver.ValueOfFieldInteger(), after);
}

// The status query that finds the shift past its 24 hours records the new mode; when another
// process holds the file then, the query waits for it as a writing command does.
TEST(StateFile, AQueryThatMustWriteWaitsForAnotherProcessThatHoldsTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/register.sqlite");
    auto engine = emu::Engine::shared(path);
    ASSERT_TRUE(engine->isOpen()) << engine->error().toStdString();
    ASSERT_TRUE(engine->transact([&](emu::Store &s) { emu::fn::makeRegistered(s, engine->profile()); }));
    TZelmar driver;
    driver.SetConnectionType(zelmar::kConnectionBuiltIn);
    driver.SetEmulatorStateFile(path);
    driver.SetPassword(30);
    ASSERT_EQ(driver.OpenSession(), 0);
    ASSERT_TRUE(engine->transact([](emu::Store &s) { emu::setRegisterNow(s, emu::registerNow(s).addSecs(25 * 3600)); }));

    // The other process writes, and commits while the query waits to write.
    RawDb other(path);
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));
    ASSERT_TRUE(other.exec("INSERT INTO state(key, value) VALUES('other.process', 1)"));
    std::thread release([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.exec("COMMIT");
    });
    const int rc = driver.GetShortECRStatus();
    release.join();
    ASSERT_EQ(rc, 0) << driver.ResultCodeDescription().toStdString();
    EXPECT_EQ(driver.ECRMode(), emu::kModeShiftOver24h);
    EXPECT_EQ(RawDb(path).number("SELECT value FROM state WHERE key = 'ecr.mode'"), emu::kModeShiftOver24h);
}

// The register's state read by one command is read again by the next once another process has
// changed the file in between.
TEST(StateFile, AChangeMadeByAnotherProcessIsSeenByTheNextCommand)
{
    TestCellOfANewRegister r;
    TZelmar &driver = r.driver;
    const QString &path = r.path;
    for (int value : {4, 7}) {
        SCOPED_TRACE(value);
        driver.SetValueOfFieldInteger(value);
        ASSERT_EQ(driver.WriteTable(), 0);
        ASSERT_EQ(driver.ReadTable(), 0);
        ASSERT_EQ(driver.ValueOfFieldInteger(), value);

        RawDb other(path);
        ASSERT_TRUE(other.exec("UPDATE cells SET value = value + 1 WHERE tbl = 17 AND row = 1 AND field = 66"));
        ASSERT_EQ(driver.ReadTable(), 0);
        EXPECT_EQ(driver.ValueOfFieldInteger(), value + 1);
        ASSERT_TRUE(other.exec("DELETE FROM state WHERE key = 'ecr.mode'"));
        ASSERT_TRUE(other.exec("INSERT INTO state(key, value) VALUES('ecr.mode', 2)"));
        ASSERT_EQ(driver.GetShortECRStatus(), 0);
        EXPECT_EQ(driver.ECRMode(), 2);
        ASSERT_TRUE(other.exec("UPDATE state SET value = 4 WHERE key = 'ecr.mode'"));
        ASSERT_EQ(driver.GetShortECRStatus(), 0);
        EXPECT_EQ(driver.ECRMode(), 4);
    }
}

// Commands that come back to back leave the copier no moment to catch up with the log; the log
// still stays within a bound instead of growing with every command until they pause.
TEST(StateFile, TheLogStaysBoundedWhileCommandsComeBackToBack)
{
    TestCellOfANewRegister r;
    TZelmar &driver = r.driver;
    const QString &path = r.path;
    constexpr int kWrites = 12000; // each adds at least a page to the log
    qint64 largest = 0;
    for (int i = 0; i < kWrites; ++i) {
        ASSERT_EQ(WriteTheTestCellAgain(driver), 0);
        if (i % 500 == 0)
            largest = std::max(largest, QFileInfo(path + QStringLiteral("-wal")).size());
    }
    largest = std::max(largest, QFileInfo(path + QStringLiteral("-wal")).size());
    const qint64 page = RawDb(path).number("PRAGMA page_size");
    ASSERT_GT(page, 0);
    EXPECT_LT(largest / page, kWrites / 2) << "the log grew with the writes: " << largest << " bytes";
}

// A reader of another process that keeps an old state pins the log; the commands past the
// bound try to copy it back now and then, not each of them waiting for that reader in turn.
TEST(StateFile, AReaderThatPinsTheLogDelaysOnlyAFewOfTheCommandsPastTheBound)
{
    TestCellOfANewRegister r;
    TZelmar &driver = r.driver;
    const QString &path = r.path;
    ASSERT_EQ(driver.GetShortECRStatus(), 0); // the register's state is made
    RawDb reader(path);
    ASSERT_NO_FATAL_FAILURE(HoldTheStateBeforeTheTestCell(reader));
    // Each of these writes adds a page to the log; a write that waited for the reader each
    // time past the bound would make this take minutes.
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < 6000 && elapsed.elapsed() < 60000; ++i)
        ASSERT_EQ(WriteTheTestCellAgain(driver), 0);
    EXPECT_LT(elapsed.elapsed(), 60000) << "the writes waited for the reader one after another";
    ASSERT_TRUE(reader.exec("COMMIT"));
}

// Commands only append to the file's log; the log is copied back into the file itself once it
// has grown, away from the commands, and the file then holds what they wrote. What a reader of
// another process still needed while the log grew is copied once it is done, even when no
// command comes after.
TEST(StateFile, TheLogOfManyWritesIsCopiedBackIntoTheFile)
{
    for (const bool readerHoldsAnOldState : {false, true}) {
        SCOPED_TRACE(readerHoldsAnOldState ? "a reader held the state from before the writes" : "no reader");
        TestCellOfANewRegister r;
        TZelmar &driver = r.driver;
        const QString &path = r.path;
        ASSERT_EQ(driver.GetShortECRStatus(), 0); // the register's state is made
        RawDb reader(path);
        if (readerHoldsAnOldState) {
            ASSERT_NO_FATAL_FAILURE(HoldTheStateBeforeTheTestCell(reader));
        }
        for (int i = 0; i < 1500; ++i)
            ASSERT_EQ(WriteTheTestCellAgain(driver), 0);
        if (readerHoldsAnOldState) {
            ASSERT_TRUE(reader.exec("COMMIT"));
        }

        // The file alone, without its log, as a copy of it shows.
        const QString copy = r.dir.path() + QStringLiteral("/copy.sqlite");
        qint64 copied = -1;
        QElapsedTimer watchdog;
        watchdog.start();
        while (watchdog.elapsed() < 30000) {
            QFile::remove(copy);
            QFile::remove(copy + QStringLiteral("-wal"));
            QFile::remove(copy + QStringLiteral("-shm"));
            ASSERT_TRUE(QFile::copy(path, copy));
            copied = RawDb(copy).number("SELECT count(*) FROM cells WHERE tbl = 17 AND row = 1 AND field = 66");
            if (copied == 1)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(copied, 1) << "the writes stay in the log only";
    }
}
