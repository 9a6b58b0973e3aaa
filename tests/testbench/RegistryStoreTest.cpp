// The settings store: typed values under a key path, kept in the user's settings file.
#include "common/RegistryStore.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The key is deleted before and after every test, so each test starts without it and leaves
// nothing behind.
const QString kKey = QStringLiteral("\\SOFTWARE\\Oskari\\Tests\\StoreTest");

class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override { TRegistryStore().DeleteKey(kKey); }
    void TearDown() override { TRegistryStore().DeleteKey(kKey); }
};

TEST_F(RegistryStoreTest, TypedValuesSurviveANewStore)
{
    // The explicit length of 4 keeps the leading zero byte and the high bytes, which a
    // NUL-terminated constructor would cut off.
    const QByteArray binary("\x00\x01\xFF\x7F", 4);
    {
        TRegistryStore store;
        ASSERT_TRUE(store.OpenKey(kKey, true));
        // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in an
        // int.
        store.WriteInteger(QStringLiteral("Int"), -2147483647 - 1);
        store.WriteString(QStringLiteral("Text"), QStringLiteral("Привет, мир = [1]; @x \"q\""));
        store.WriteString(QStringLiteral("Empty"), QString());
        store.WriteBool(QStringLiteral("Yes"), true);
        store.WriteBool(QStringLiteral("No"), false);
        store.WriteBinaryData(QStringLiteral("Bytes"), binary);
        store.WriteDateTime(QStringLiteral("When"), 45000.75);
        // The store is flushed and then destroyed at the end of the block, so the reads below come
        // from the settings file through a new store.
        ASSERT_TRUE(store.Flush());
    }
    EXPECT_TRUE(QFile::exists(TRegistryStore::FileName()));
    TRegistryStore store;
    ASSERT_TRUE(store.OpenKey(kKey, false));
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Int")), -2147483647 - 1);
    EXPECT_EQ(store.ReadString(QStringLiteral("Text")), QStringLiteral("Привет, мир = [1]; @x \"q\""));
    EXPECT_EQ(store.ReadString(QStringLiteral("Empty")), QString());
    EXPECT_EQ(store.ReadBool(QStringLiteral("Yes")), true);
    EXPECT_EQ(store.ReadBool(QStringLiteral("No")), false);
    EXPECT_EQ(store.ReadBinaryData(QStringLiteral("Bytes")), binary);
    EXPECT_EQ(store.ReadDateTime(QStringLiteral("When")), 45000.75);
    // A date is a double, so reading its raw bytes gives 8 of them.
    EXPECT_EQ(store.ReadBinaryData(QStringLiteral("When"))->size(), 8) << "a date is 8 bytes";
}

TEST_F(RegistryStoreTest, MissingAndMistypedValuesReadAsAbsent)
{
    TRegistryStore store;
    ASSERT_TRUE(store.OpenKey(kKey, true));
    store.WriteString(QStringLiteral("Word"), QStringLiteral("abc"));
    store.WriteBinaryData(QStringLiteral("Short"), QByteArray("\x01\x02\x03", 3));
    store.WriteInteger(QStringLiteral("Number"), 5);
    // No flush is needed here, because the reads go through the same store that wrote the values.
    // A missing name and a value of another type both read as an empty optional.
    EXPECT_FALSE(store.ReadInteger(QStringLiteral("Nothing")).has_value());
    EXPECT_FALSE(store.ReadString(QStringLiteral("Nothing")).has_value());
    EXPECT_FALSE(store.ReadInteger(QStringLiteral("Word")).has_value());
    EXPECT_FALSE(store.ReadBool(QStringLiteral("Word")).has_value());
    // Three bytes are not a date, since a date must be exactly 8 bytes.
    EXPECT_FALSE(store.ReadDateTime(QStringLiteral("Short")).has_value()) << "a date needs exactly 8 bytes";
    EXPECT_FALSE(store.ReadString(QStringLiteral("Short")).has_value());
    EXPECT_FALSE(store.ReadBinaryData(QStringLiteral("Number")).has_value());
}

TEST_F(RegistryStoreTest, KeyOpensWithoutCreateOnlyWhenItHoldsValues)
{
    TRegistryStore store;
    // A key that does not exist can only be opened with create set to true.
    EXPECT_FALSE(store.KeyExists(kKey));
    EXPECT_FALSE(store.OpenKey(kKey, false));
    ASSERT_TRUE(store.OpenKey(kKey, true));
    store.WriteInteger(QStringLiteral("PageIndex"), 3);
    store.CloseKey();
    // After a value is written and the key is closed, the key exists and opens without create.
    // DeleteKey then removes it again.
    EXPECT_TRUE(store.KeyExists(kKey));
    EXPECT_TRUE(store.OpenKey(kKey, false));
    store.DeleteKey(kKey);
    EXPECT_FALSE(store.KeyExists(kKey));
}

TEST_F(RegistryStoreTest, ValueNamesMayHoldSeparatorsAndKeysStaySeparate)
{
    // The names hold dots, a slash, a backslash and an escape-like percent sequence. All must be
    // kept as they are, as value names, not split into keys.
    const QStringList names = {QStringLiteral("fmMain.pnl..edt"), QStringLiteral("a/b"), QStringLiteral("c\\d"),
                               QStringLiteral("50%2F")};
    TRegistryStore store;
    ASSERT_TRUE(store.OpenKey(kKey, true));
    for (int i = 0; i < names.size(); ++i)
        store.WriteInteger(names[i], i);
    // Opening the subkey switches the store to it without a CloseKey. The value "a" written there
    // must not show up among the parent key's names or reads.
    ASSERT_TRUE(store.OpenKey(kKey + QStringLiteral("\\Sub"), true));
    store.WriteInteger(QStringLiteral("a"), 99);
    ASSERT_TRUE(store.OpenKey(kKey, false));
    QStringList stored = store.ValueNames();
    stored.sort();
    QStringList expected = names;
    expected.sort();
    EXPECT_EQ(stored, expected);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(store.ReadInteger(names[i]), i) << names[i].toStdString();
    EXPECT_FALSE(store.ReadInteger(QStringLiteral("a")).has_value()) << "a subkey's value is not the key's";
}

} // namespace
