// Transactions inside transactions: a command carried by another commits or rolls back on its own.
#include "emulator/store/Store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(StoreNesting, InnerRollbackKeepsTheOuterWorkAndInnerCommitJoinsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    auto store = emu::Store::open(dir.path() + "/s.sqlite", &error);
    ASSERT_TRUE(store) << error.toStdString();

    ASSERT_TRUE(store->begin());
    store->setValue("outer", 1);
    ASSERT_TRUE(store->begin());
    store->setValue("rolled back", 2);
    store->rollback();
    ASSERT_TRUE(store->begin());
    store->setValue("kept", 3);
    ASSERT_TRUE(store->commit());
    ASSERT_TRUE(store->commit());

    EXPECT_EQ(store->intValue("outer"), 1);
    EXPECT_FALSE(store->has("rolled back"));
    EXPECT_EQ(store->intValue("kept"), 3);

    // The outer transaction's rollback takes the committed inner work with it.
    ASSERT_TRUE(store->begin());
    ASSERT_TRUE(store->begin());
    store->setValue("inner", 4);
    ASSERT_TRUE(store->commit());
    store->rollback();
    EXPECT_FALSE(store->has("inner"));

    // And the store is at the top level again.
    ASSERT_TRUE(store->begin());
    store->setValue("after", 5);
    ASSERT_TRUE(store->commit());
    EXPECT_EQ(store->intValue("after"), 5);
}
