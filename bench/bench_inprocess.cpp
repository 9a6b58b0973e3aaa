// Round trips to the built-in virtual register, in this process, against their goals of
// 100 000 calls a second each. Beside them, what the register's storage costs at the least: the
// same read and the same durable write done on a bare SQLite file set up as the register's
// (write-ahead log, normal syncing, shared with other processes), so that the part of a call
// the storage takes can be told from the rest.
#include "bench/GoalReporter.h"
#include "driver/core/TZelmar.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

struct Register {
    QTemporaryDir dir;
    TZelmar driver;
    Register()
    {
        driver.SetConnectionType(zelmar::kConnectionBuiltIn);
        driver.SetEmulatorStateFile(dir.path() + QStringLiteral("/bench.sqlite"));
        driver.SetPassword(30);
        // The register's state is opened (made, the first time) before the clock starts.
        driver.Connect();
    }
};

void GetShortECRStatus(benchmark::State &state)
{
    Register reg;
    for (auto _ : state) {
        if (reg.driver.GetShortECRStatus() != 0)
            state.SkipWithError("GetShortECRStatus failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GetShortECRStatus)->Unit(benchmark::kMicrosecond);

void WriteTable(benchmark::State &state)
{
    Register reg;
    reg.driver.SetTableNumber(17);
    reg.driver.SetRowNumber(1);
    reg.driver.SetFieldNumber(66);
    int zone = 1;
    for (auto _ : state) {
        reg.driver.SetValueOfFieldInteger(zone);
        zone = zone % 11 + 1;
        if (reg.driver.WriteTable() != 0)
            state.SkipWithError("WriteTable failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(WriteTable)->Unit(benchmark::kMicrosecond);

// A bare SQLite file with the register's cell table, its statements prepared once.
struct BareStore {
    QTemporaryDir dir;
    sqlite3 *db = nullptr;
    sqlite3_stmt *begin = nullptr, *beginWrite = nullptr, *commit = nullptr, *read = nullptr, *write = nullptr;
    BareStore()
    {
        sqlite3_open_v2((dir.path() + QStringLiteral("/bare.sqlite")).toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE cells(tbl INTEGER, row INTEGER, field INTEGER, value,"
                     " PRIMARY KEY(tbl, row, field)) WITHOUT ROWID;"
                     "INSERT INTO cells VALUES(17, 1, 66, 1);",
                     nullptr, nullptr, nullptr);
        prepare("BEGIN", &begin);
        prepare("BEGIN IMMEDIATE", &beginWrite);
        prepare("COMMIT", &commit);
        prepare("SELECT value FROM cells WHERE tbl = 17 AND row = 1 AND field = 66", &read);
        prepare("INSERT INTO cells(tbl, row, field, value) VALUES(17, 1, 66, ?)"
                " ON CONFLICT(tbl, row, field) DO UPDATE SET value = excluded.value",
                &write);
    }
    ~BareStore()
    {
        for (sqlite3_stmt *s : {begin, beginWrite, commit, read, write})
            sqlite3_finalize(s);
        sqlite3_close(db);
    }
    void prepare(const char *sql, sqlite3_stmt **stmt) { sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr); }
    static bool run(sqlite3_stmt *s)
    {
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        }
        sqlite3_reset(s);
        return rc == SQLITE_DONE;
    }
};

// One read transaction that reads one value: the least a status query asks of the storage.
void BareStoreRead(benchmark::State &state)
{
    BareStore store;
    for (auto _ : state) {
        if (!BareStore::run(store.begin) || !BareStore::run(store.read) || !BareStore::run(store.commit))
            state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BareStoreRead)->Unit(benchmark::kMicrosecond);

// One write transaction that changes one cell, committed to the log: the least a durable
// WriteTable asks of the storage.
void BareStoreWrite(benchmark::State &state)
{
    BareStore store;
    int zone = 1;
    for (auto _ : state) {
        sqlite3_bind_int(store.write, 1, zone);
        zone = zone % 11 + 1;
        if (!BareStore::run(store.beginWrite) || !BareStore::run(store.write) || !BareStore::run(store.commit))
            state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BareStoreWrite)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter({{"GetShortECRStatus", 10e-6, "100 000 calls/s"}, {"WriteTable", 10e-6, "100 000 calls/s"}},
                          {{"GetShortECRStatus", "BareStoreRead", 0}, {"WriteTable", "BareStoreWrite", 0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
