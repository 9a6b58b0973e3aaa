// Many rows in one statement: every row arrives, in order, whatever the count, and an upsert
// adds rows that meet one another within a statement as it adds them one by one.
#include "emulator/engine/MultiRowInsert.h"
#include "emulator/store/Store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

class MultiRowInsertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        store = emu::Store::open(m_dir.path() + QStringLiteral("/s.sqlite"), &error);
        ASSERT_TRUE(store) << error.toStdString();
        ASSERT_TRUE(store->execute("CREATE TABLE sums(key INTEGER PRIMARY KEY, value INTEGER NOT NULL)"));
        ASSERT_TRUE(store->execute("CREATE TABLE log(id INTEGER PRIMARY KEY AUTOINCREMENT, text TEXT)"));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<emu::Store> store;
};

TEST_F(MultiRowInsertTest, RowsOfAnyCountArriveInOrderAndAddUpOnConflict)
{
    // Four rows a statement: counts below, at and past one statement, and several statements.
    const emu::MultiRowInsert log("INSERT INTO log(text)", "(?)", "", 4);
    const emu::MultiRowInsert add("INSERT INTO sums(key, value)", "(?, ?)",
                                  "ON CONFLICT(key) DO UPDATE SET value = value + excluded.value", 4);
    for (int count : {0, 1, 3, 4, 5, 9}) {
        ASSERT_TRUE(store->begin());
        store->execute("DELETE FROM log");
        store->execute("DELETE FROM sums");
        QStringList texts;
        std::map<int, qint64> expected;
        for (int i = 0; i < count; ++i) {
            texts << QStringLiteral("line %1").arg(i);
            expected[i % 3] += i + 1; // keys repeat within a statement and across statements
        }
        EXPECT_TRUE(log.run(*store, count, [&](emu::Statement &s, int row, int first) { s.bind(first, texts[row]); }));
        EXPECT_TRUE(add.run(*store, count, [&](emu::Statement &s, int row, int first) {
            s.bind(first, row % 3).bind(first + 1, row + 1);
        }));

        QStringList written;
        emu::Statement &read = store->statement("SELECT text FROM log ORDER BY id");
        while (read.step())
            written << read.column(0).toString();
        EXPECT_EQ(written, texts) << count << " rows";
        std::map<int, qint64> sums;
        emu::Statement &total = store->statement("SELECT key, value FROM sums");
        while (total.step())
            sums[total.column(0).toInt()] = total.column(1).toLongLong();
        EXPECT_EQ(sums, expected) << count << " rows";
        store->rollback();
    }
}

TEST_F(MultiRowInsertTest, AFailedStatementIsReported)
{
    const emu::MultiRowInsert into("INSERT INTO sums(key, value)", "(?, ?)", "", 2);
    ASSERT_TRUE(store->begin());
    EXPECT_FALSE(into.run(*store, 3, [&](emu::Statement &s, int row, int first) {
        s.bind(first, 7).bind(first + 1, row); // the second row repeats the key
    }));
    EXPECT_TRUE(store->failed());
    store->rollback();
}

} // namespace
