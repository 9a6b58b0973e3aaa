// The start-up services the bench's pages share: baud rates, language, version, the driver
// object's accessor.
#include "common/ComPort.h"
#include "common/DriverTypes.h"
#include "common/Errors.h"
#include "common/LangUtils.h"
#include "common/VersionInfo.h"
#include "driver/wrapper/untDriver.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Indices 0 to 9 map to 2400 up to 921600. Every other index, whether 10, 12, negative or INT_MAX,
// must give 4800, the same rate as index 1.
TEST(IntToBaudRate, MapsEveryDriverIndexAndFallsBackTo4800)
{
    const struct {
        int index;
        int bitsPerSecond;
    } cases[] = {{0, 2400},    {1, 4800},    {2, 9600},    {3, 19200},  {4, 38400}, {5, 57600}, {6, 115200},
                 {7, 230400},  {8, 460800},  {9, 921600},  {10, 4800},  {12, 4800}, {-1, 4800}, {INT_MAX, 4800}};
    for (const auto &c : cases)
        EXPECT_EQ(IntToBaudRate(c.index), c.bitsPerSecond) << "index " << c.index;
}

class LanguageTest : public ::testing::Test {
protected:
    // Removes the file and drops the cached answer, so the next test starts with no stored
    // language.
    void TearDown() override
    {
        QFile::remove(GetLanguageParamsFileName());
        ResetLanguageCache();
    }
    static void WriteLanguageFile(const QString &code)
    {
        // The INI form stores "Locale/Lang" as key Lang in section Locale. QSettings writes the
        // file when ini goes out of scope, so the file holds the new code before the cache is
        // reset.
        QSettings ini(GetLanguageParamsFileName(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Locale/Lang"), code);
    }
};

TEST_F(LanguageTest, ReadsTheStoredCodeAndTakesRussianForAnythingElse)
{
    const struct {
        const char *stored;
        const char *expected;
    } cases[] = {{"EN", "EN"}, {"RU", "RU"}, {"DE", "RU"}, {"", "RU"}};
    for (const auto &c : cases) {
        WriteLanguageFile(QString::fromLatin1(c.stored));
        // GetLanguage keeps its first answer until the cache is reset, as the change test below
        // shows, so each row resets before it reads.
        ResetLanguageCache();
        EXPECT_EQ(GetLanguage(), QString::fromLatin1(c.expected)) << "stored " << c.stored;
    }
}

TEST_F(LanguageTest, MissingFileGivesRussian)
{
    QFile::remove(GetLanguageParamsFileName());
    ResetLanguageCache();
    EXPECT_EQ(GetLanguage(), QStringLiteral("RU"));
}

TEST_F(LanguageTest, ChangeTakesEffectOnlyAtTheNextStart)
{
    WriteLanguageFile(QStringLiteral("RU"));
    ResetLanguageCache();
    ASSERT_EQ(GetLanguage(), QStringLiteral("RU"));
    // SetLanguage stores the new code for the next start, and the running answer stays cached.
    SetLanguage(QStringLiteral("EN"));
    EXPECT_EQ(GetLanguage(), QStringLiteral("RU")) << "the running program keeps its language";
    ResetLanguageCache();  // as at the next start
    EXPECT_EQ(GetLanguage(), QStringLiteral("EN"));
}

TEST_F(LanguageTest, TheToolkitsOwnButtonsFollowTheLanguage)
{
    // "QPlatformTheme" is the translation context Qt uses for its standard dialog buttons, so the
    // text follows whichever toolkit translation is installed.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    ASSERT_TRUE(InstallToolkitTranslation(QStringLiteral("RU")));
    EXPECT_EQ(cancel(), QStringLiteral("Отмена"));
    ASSERT_TRUE(InstallToolkitTranslation(QStringLiteral("RU"))) << "a second time keeps it";
    EXPECT_EQ(cancel(), QStringLiteral("Отмена"));
    // Switching to EN must drop the Russian translation, so the source text "Cancel" comes back.
    ASSERT_TRUE(InstallToolkitTranslation(QStringLiteral("EN")));
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
}

TEST(VersionInfo, FileVersionHasFourNumbers)
{
    static const QRegularExpression fourNumbers(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
    EXPECT_TRUE(fourNumbers.match(GetFileVersionInfoStr()).hasMatch()) << GetFileVersionInfoStr().toStdString();
    EXPECT_NE(GetFileVersionInfoStr(), QStringLiteral("0.0.0.0")) << "the build passes the project version";
    EXPECT_EQ(GetModuleVersion(), GetFileVersionInfoStr());
    EXPECT_TRUE(QFile::exists(GetModFileName()));
}

class DriverAccessorTest : public ::testing::Test {
protected:
    // Frees first, so a driver left by an earlier test cannot make DriverExists true at the start.
    void SetUp() override { FreeDriver(); }
    void TearDown() override
    {
        // The factory is cleared before the free, so later tests create the driver the default
        // way.
        SetDriverFactory(nullptr);
        FreeDriver();
    }
};

TEST_F(DriverAccessorTest, CreatesOnFirstUseAndExistsUntilFreed)
{
    EXPECT_FALSE(DriverExists()) << "asking must not create the object";
    TDriver *first = Driver();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(DriverExists());
    EXPECT_EQ(Driver(), first) << "one object per process";
    FreeDriver();
    EXPECT_FALSE(DriverExists());
}

TEST_F(DriverAccessorTest, WorkerReferenceOutlivesFreeDriver)
{
    std::shared_ptr<TDriver> held = DriverRef();
    // The weak_ptr watches the object's lifetime without keeping it alive. FreeDriver drops only
    // the accessor's own reference.
    std::weak_ptr<TDriver> watch = held;
    held->SetPassword(4321);
    FreeDriver();
    EXPECT_FALSE(DriverExists());
    ASSERT_FALSE(watch.expired()) << "the worker's object must stay alive";
    EXPECT_EQ(held->Password(), 4321);
    // held keeps the old object alive, so a new object cannot reuse its address, and the
    // inequality proves a fresh creation.
    EXPECT_NE(Driver(), held.get()) << "the accessor makes a new object after FreeDriver";
    held.reset();
    EXPECT_TRUE(watch.expired()) << "the old object dies with its last user";
}

TEST_F(DriverAccessorTest, ThreadsCreatingAtOnceShareOneObject)
{
    // Sized before any thread starts, so each thread writes only its own slot and the vector never
    // reallocates.
    std::vector<std::shared_ptr<TDriver>> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = DriverRef(); });
    for (std::thread &t : threads)
        t.join();
    // Equal shared_ptrs point at one object, so the eight racing first calls created only one.
    for (const auto &driver : seen)
        EXPECT_EQ(driver, seen.front());
}

TEST_F(DriverAccessorTest, CreationErrorNamesTheDriverObject)
{
    // The factory throws, so Driver() must prefix the cause with "Ошибка создания объекта
    // драйвера: " and leave no object behind.
    SetDriverFactory([]() -> std::shared_ptr<TDriver> { throw EError(QStringLiteral("Класс не зарегистрирован")); });
    try {
        Driver();
        FAIL() << "creation must fail";
    } catch (const EError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ошибка создания объекта драйвера: Класс не зарегистрирован"));
    }
    EXPECT_FALSE(DriverExists());
    SetDriverFactory(nullptr);
    EXPECT_NE(Driver(), nullptr) << "a later call tries again";
}

} // namespace
