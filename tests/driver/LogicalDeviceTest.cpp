// Logical devices: named connection profiles in the driver's per-user settings.
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "driver/settings/DriverSettings.h"
#include "tests/support/FileSizeLimit.h"

#include <functional>
#include <gtest/gtest.h>

using namespace zelmar;

namespace {

class LogicalDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts on an empty store.
        auto settings = openDriverSettings();
        settings->remove(QStringLiteral("LogicalDevices"));
        settings->sync();
    }

    void TearDown() override
    {
        // The connection saved by SetActiveLD must not become the other tests' connection.
        auto settings = openDriverSettings();
        settings->remove(QStringLiteral("Connection"));
        settings->remove(QStringLiteral("LogicalDevices"));
        settings->sync();
    }

    // Writes a profile into the LD* properties.
    static void describe(TZelmar &d, const QString &name, int com, int rate, const QString &computer, int timeout)
    {
        d.SetLDName(name);
        d.SetLDComNumber(com);
        d.SetLDBaudrate(rate);
        d.SetLDComputerName(computer);
        d.SetLDTimeout(timeout);
    }

    static void expectProfile(const TZelmar &d, const QString &name, int com, int rate, const QString &computer, int timeout)
    {
        EXPECT_EQ(d.LDName(), name);
        EXPECT_EQ(d.LDComNumber(), com);
        EXPECT_EQ(d.LDBaudrate(), rate);
        EXPECT_EQ(d.LDComputerName(), computer);
        EXPECT_EQ(d.LDTimeout(), timeout);
    }

    TZelmar d;
};

} // namespace

TEST_F(LogicalDevices, AddEnumerateChangeAndDelete)
{
    // GetCountLD returns a result code, and the count itself is read from LDCount; the same
    // pairing is checked after the failed writes further down.
    EXPECT_EQ(d.GetCountLD(), 0);
    EXPECT_EQ(d.LDCount(), 0);

    describe(d, QStringLiteral("Касса 1"), 3, 2, QStringLiteral("kassa-1"), 500);
    // A successful AddLD puts the new profile's number in LDNumber and its position in LDIndex, so
    // the next line can read the number straight away.
    ASSERT_EQ(d.AddLD(), 0);
    const int first = d.LDNumber();
    EXPECT_GT(first, 0);
    EXPECT_EQ(d.LDCount(), 1);
    EXPECT_EQ(d.LDIndex(), 0);

    describe(d, QStringLiteral("Касса 2"), 4, 6, QString(), 1500);
    ASSERT_EQ(d.AddLD(), 0);
    const int second = d.LDNumber();
    EXPECT_NE(second, first);
    EXPECT_EQ(d.LDCount(), 2);
    EXPECT_EQ(d.LDIndex(), 1);

    // Enumeration by index gives every profile with its number.
    d.SetLDIndex(0);
    ASSERT_EQ(d.EnumLD(), 0);
    EXPECT_EQ(d.LDNumber(), first);
    expectProfile(d, QStringLiteral("Касса 1"), 3, 2, QStringLiteral("kassa-1"), 500);
    d.SetLDIndex(2);
    // With two profiles the valid indices are 0 and 1, so 2 is one past the end; -1 is refused in
    // the same way.
    EXPECT_EQ(d.EnumLD(), kLDNotFound);
    d.SetLDIndex(-1);
    EXPECT_EQ(d.EnumLD(), kLDNotFound);

    // Changed parameters are kept, and another object (another program) sees them.
    d.SetLDNumber(second);
    describe(d, QStringLiteral("Касса 2б"), 5, 3, QStringLiteral("host"), 2000);
    ASSERT_EQ(d.SetParamLD(), 0);
    // A fresh object has nothing in memory, so GetParamLD can only have read the changed profile
    // back from the settings store.
    TZelmar other;
    other.SetLDNumber(second);
    ASSERT_EQ(other.GetParamLD(), 0);
    expectProfile(other, QStringLiteral("Касса 2б"), 5, 3, QStringLiteral("host"), 2000);
    // GetParamLD also fills LDIndex: the second profile is still at position 1 after its change.
    EXPECT_EQ(other.LDIndex(), 1);

    d.SetLDNumber(first);
    ASSERT_EQ(d.DeleteLD(), 0);
    EXPECT_EQ(d.LDCount(), 1);
    // Once the profile is deleted, every call that names its number fails with kLDNotFound, and
    // ResultCodeDescription gives the text of that last code.
    EXPECT_EQ(d.DeleteLD(), kLDNotFound);
    EXPECT_EQ(d.GetParamLD(), kLDNotFound);
    EXPECT_EQ(d.SetParamLD(), kLDNotFound);
    EXPECT_EQ(d.ResultCodeDescription(), resultCodeText(kLDNotFound));
}

TEST_F(LogicalDevices, InvalidParametersAreRefused)
{
    struct Case {
        const char *name;
        int com, rate, timeout;
    };
    // Each case puts one value just outside what is accepted and keeps the others as in the valid
    // "ok" profile, so kBadParameter can only come from that value.
    const Case cases[] = {
        {"port 0", 0, 2, 100}, {"port 257", 257, 2, 100}, {"rate -1", 1, -1, 100},
        {"rate 10", 1, 10, 100}, {"negative time-out", 1, 2, -5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        describe(d, QStringLiteral("x"), c.com, c.rate, QString(), c.timeout);
        EXPECT_EQ(d.AddLD(), kBadParameter);
    }
    EXPECT_EQ(d.GetCountLD(), 0);

    describe(d, QStringLiteral("ok"), 1, 2, QString(), 100);
    ASSERT_EQ(d.AddLD(), 0);
    // LDNumber still holds the number AddLD gave, so SetParamLD targets the stored profile, and
    // the refused rate 12 must leave the stored rate at 2.
    d.SetLDBaudrate(12);
    EXPECT_EQ(d.SetParamLD(), kBadParameter);
    ASSERT_EQ(d.GetParamLD(), 0);
    EXPECT_EQ(d.LDBaudrate(), 2);
}

TEST_F(LogicalDevices, TheActiveDeviceBecomesTheConnection)
{
    EXPECT_EQ(d.GetActiveLD(), kLDNotFound);

    describe(d, QStringLiteral("Склад"), 7, 3, QStringLiteral("sklad"), 2500);
    ASSERT_EQ(d.AddLD(), 0);
    const int number = d.LDNumber();
    // The current connection is set to other values first, so the checks below show that
    // SetActiveLD copied the profile over them.
    d.SetComNumber(1);
    d.SetBaudRate(6);
    ASSERT_EQ(d.SetActiveLD(), 0);
    EXPECT_EQ(d.ComNumber(), 7);
    EXPECT_EQ(d.BaudRate(), 3);
    EXPECT_EQ(d.Timeout(), 2500);
    EXPECT_EQ(d.ComputerName(), QStringLiteral("sklad"));

    // The next program starts on it.
    TZelmar next;
    EXPECT_EQ(next.ComNumber(), 7);
    EXPECT_EQ(next.BaudRate(), 3);
    ASSERT_EQ(next.GetActiveLD(), 0);
    EXPECT_EQ(next.LDNumber(), number);
    EXPECT_EQ(next.LDName(), QStringLiteral("Склад"));

    // Deleting it leaves no device active.
    next.SetLDNumber(number);
    ASSERT_EQ(next.DeleteLD(), 0);
    EXPECT_EQ(next.GetActiveLD(), kLDNotFound);
    next.SetLDNumber(number);
    EXPECT_EQ(next.SetActiveLD(), kLDNotFound);
}

namespace {

// A store that cannot be written (a full disk) is an error of the call, and the store keeps
// what it had.
TEST_F(LogicalDevices, AStoreThatCannotBeWrittenFailsTheChange)
{
    describe(d, QStringLiteral("Касса"), 3, 2, QStringLiteral("kassa"), 500);
    ASSERT_EQ(d.AddLD(), 0);
    const int number = d.LDNumber();
    // The lambdas capture d and number by reference, and each one sets LDNumber itself, because an
    // earlier failed change may have left other values in d.
    const std::pair<const char *, std::function<int()>> changes[] = {
        {"AddLD", [&] { return d.AddLD(); }},
        {"SetParamLD", [&] { d.SetLDNumber(number); d.SetLDName(QStringLiteral("Новое имя")); return d.SetParamLD(); }},
        {"SetActiveLD", [&] { d.SetLDNumber(number); return d.SetActiveLD(); }},
        {"DeleteLD", [&] { d.SetLDNumber(number); return d.DeleteLD(); }},
    };
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        int rc = 0;
        {
            // The limit lasts only while the change runs: its scope closes before the checks read
            // the store back.
            TFileSizeLimit full;
            rc = change();
        }
        EXPECT_EQ(rc, kFileError);
        // The count stays 1 after every change, so the failed AddLD added nothing and the failed
        // DeleteLD removed nothing.
        EXPECT_EQ(d.GetCountLD(), 0);
        EXPECT_EQ(d.LDCount(), 1);
        d.SetLDNumber(number);
        ASSERT_EQ(d.GetParamLD(), 0);
        // The stored name is still the one from AddLD, so the failed SetParamLD did not write
        // "Новое имя".
        EXPECT_EQ(d.LDName(), QStringLiteral("Касса"));
    }
    // The failed SetActiveLD left no device active.
    EXPECT_EQ(d.GetActiveLD(), kLDNotFound);
}

} // namespace
