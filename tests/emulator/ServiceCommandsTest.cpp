// The register's service commands: the three resets and what each clears, the restart that
// leaves the register silent for a while, the cash drawer and the authorisation key.
#include "driver/core/ResultCodes.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/engine/Registers.h"
#include "emulator/engine/StatusState.h"
#include "emulator/store/Store.h"
#include "tests/support/VirtualRegister.h"

#include <QElapsedTimer>
#include <QTest>

namespace {
// Result codes the register answers with: a rejected parameter, such as drawer 2 or a 15-byte key,
// and a command refused in the current state, such as a reset while the shift is open.
constexpr int kBadParameter = 0x33;
constexpr int kWrongMode = 0x73;
constexpr int kCashInDrawer = 241;
// Scale the tests multiply rouble counts by, so 500 * kRub is 500 roubles in the register's units.
constexpr qint64 kRub = 10000;
} // namespace

class RegisterService : public VirtualRegisterTest {
protected:
    void SetUp() override
    {
        VirtualRegisterTest::SetUp();
        driver->SetPassword(30);
    }

    // Reads the drawer's cash register in a store transaction. A failed transaction is reported as
    // a test failure and returns 0.
    qint64 cashInDrawer()
    {
        qint64 v = 0;
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { v = emu::registerValue(s, emu::RegisterKind::Cash, kCashInDrawer); }));
        return v;
    }
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only compile in functions
    // returning void; setTimeZone below returns void, so it can assert.
    int timeZone()
    {
        driver->SetTableNumber(17);
        driver->SetRowNumber(1);
        driver->SetFieldNumber(66);
        EXPECT_EQ(driver->ReadTable(), 0);
        return driver->ValueOfFieldInteger();
    }
    void setTimeZone(int zone)
    {
        driver->SetTableNumber(17);
        driver->SetRowNumber(1);
        driver->SetFieldNumber(66);
        driver->SetValueOfFieldInteger(zone);
        ASSERT_EQ(driver->WriteTable(), 0);
    }
    // Returns the tape text printed after record id, or an empty string when nothing was printed
    // since, as the shift-open test expects.
    QString tapeSince(qint64 id)
    {
        QString text;
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { text = emu::tapeText(s, id); }));
        return text;
    }
    qint64 lastTape()
    {
        qint64 id = 0;
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { id = emu::lastTapeId(s); }));
        return id;
    }
    QString storedAuthKey()
    {
        QString key;
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { key = s.strValue(QStringLiteral("auth.key")); }));
        return key;
    }
};

TEST_F(RegisterService, EachResetClearsItsPartAndPrintsItsTitle)
{
    // Totals are checked through the drawer cash and settings through the time zone, which is
    // table 17, row 1, field 66.
    const struct {
        int (TZelmar::*method)();
        const char *title;
        bool clearsTotals;
        bool clearsSettings;
    } cases[] = {
        {&TZelmar::ResetSummary, "ОБЩЕЕ ГАШЕНИЕ", true, false},
        {&TZelmar::InitEEPROM, "ИНИЦИАЛИЗАЦИЯ EEPROM", false, true},
        {&TZelmar::ResetSettings, "ТЕХНОЛОГИЧЕСКОЕ ОБНУЛЕНИЕ", true, true},
    };
    const int factoryZone = timeZone();
    for (const auto &c : cases) {
        // Both parts are seeded again on each pass, so every reset starts from 500 roubles and a
        // zone two past the factory one, whatever the previous reset cleared. InitEEPROM must
        // therefore leave 500 * kRub in the drawer while the zone returns to factoryZone.
        ASSERT_TRUE(engine->transact([](emu::Store &s) { emu::setRegisterValue(s, emu::RegisterKind::Cash, kCashInDrawer, 500 * kRub); }));
        setTimeZone(factoryZone + 2);
        const qint64 before = lastTape();
        ASSERT_EQ((driver.get()->*c.method)(), 0) << c.title;
        EXPECT_EQ(cashInDrawer(), c.clearsTotals ? 0 : 500 * kRub) << c.title;
        EXPECT_EQ(timeZone(), c.clearsSettings ? factoryZone : factoryZone + 2) << c.title;
        EXPECT_TRUE(tapeSince(before).contains(QString::fromUtf8(c.title))) << c.title;
    }
    // The factory serial number stays after the settings went back to the factory's.
    ASSERT_EQ(driver->ReadSerialNumber(), 0);
    EXPECT_FALSE(driver->SerialNumber().isEmpty());
}

// With the shift open, each reset must be refused and must leave the 7 roubles and the tape
// untouched.
TEST_F(RegisterService, ResetsWaitForTheShiftToBeClosed)
{
    ASSERT_TRUE(engine->transact([](emu::Store &s) {
        s.setValue(emu::key::ecrMode, emu::kModeShiftOpen);
        emu::setRegisterValue(s, emu::RegisterKind::Cash, kCashInDrawer, 7 * kRub);
    }));
    const qint64 before = lastTape();
    for (int (TZelmar::*method)() : {&TZelmar::ResetSummary, &TZelmar::InitEEPROM, &TZelmar::ResetSettings})
        EXPECT_EQ((driver.get()->*method)(), kWrongMode);
    EXPECT_EQ(cashInDrawer(), 7 * kRub);
    EXPECT_EQ(tapeSince(before), QString());
}

TEST_F(RegisterService, AfterARestartTheRegisterIsSilentForAWhileThenAnswers)
{
    ASSERT_EQ(driver->RebootKKT(), 0);
    // The restart command itself succeeds, yet the very next status query finds no link.
    EXPECT_EQ(driver->GetECRStatus(), zelmar::kNoLink) << "the register is still starting";
    QElapsedTimer watchdog;
    watchdog.start();
    int rc = zelmar::kNoLink;
    // Polls every 100 ms while Qt processes events, and gives up after 15 seconds so a register
    // that never answers fails instead of hanging.
    while (rc != 0 && watchdog.elapsed() < 15000) {
        QTest::qWait(100);
        rc = driver->GetECRStatus();
    }
    EXPECT_EQ(rc, 0);
}

TEST_F(RegisterService, TheDrawerOpensAndItsFlagShows)
{
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_FALSE(driver->IsDrawerOpen());
    driver->SetDrawerNumber(2);
    EXPECT_EQ(driver->OpenDrawer(), kBadParameter);
    driver->SetDrawerNumber(1);
    ASSERT_EQ(driver->OpenDrawer(), 0);
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_TRUE(driver->IsDrawerOpen());
}

TEST_F(RegisterService, TheAuthorisationKeyIsWrittenOnceRewrittenAndReset)
{
    const QString key = QStringLiteral("00112233445566778899aabbccddeeff");
    const struct {
        const char *what;
        int (TZelmar::*method)();
        QString typed;
        int expected;
        QString stored;
    } steps[] = {
        {"rewrite with no key", &TZelmar::RewriteAuthKey, key, kWrongMode, QString()},
        {"15 bytes", &TZelmar::WriteAuthKey, key.left(30), kBadParameter, QString()},
        {"not hexadecimal", &TZelmar::WriteAuthKey, key.left(31) + u'g', kBadParameter, QString()},
        {"write", &TZelmar::WriteAuthKey, QStringLiteral("00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF"), 0, key.toUpper()},
        {"write again", &TZelmar::WriteAuthKey, QString(32, u'1'), kWrongMode, key.toUpper()},
        {"rewrite", &TZelmar::RewriteAuthKey, QString(32, u'1'), 0, QString(32, u'1')},
        {"reset", &TZelmar::ResetAuthKey, QString(), 0, QString()},
        {"write after reset", &TZelmar::WriteAuthKey, QString(32, u'2'), 0, QString(32, u'2')},
    };
    // The steps run in order on one register, so each one depends on what the earlier steps
    // stored. Writing is refused while a key exists, rewriting is refused while none exists, and a
    // reset allows writing again. The spaced form is stored as 32 uppercase hex digits without the
    // spaces.
    for (const auto &s : steps) {
        driver->SetAuthKey(s.typed);
        EXPECT_EQ((driver.get()->*s.method)(), s.expected) << s.what;
        EXPECT_EQ(storedAuthKey(), s.stored) << s.what;
    }
}
