// The small pages of the group "Сервис" against the virtual register: the clock (also across
// midnight), the resets, the cash drawer, the authorisation key and the restart; and the secrets
// that never reach the saved settings.
#include "common/ui/untUtilControls.h"
#include "driver/core/ResultCodes.h"
#include "emulator/engine/Clock.h"
#include "emulator/engine/PaperTape.h"
#include "testbench/pages/service/fmuAuthKey.h"
#include "testbench/pages/service/fmuCashDrawer.h"
#include "testbench/pages/service/fmuDateTime.h"
#include "testbench/pages/service/fmuReboot.h"
#include "testbench/pages/service/fmuResetSettings.h"
#include "testbench/pages/service/fmuTaxOfficer.h"
#include "testbench/shell/fmuMain.h"
#include "tests/testbench/PageOnRegister.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

namespace {

// Adds three readers of the virtual register beside the fixture's driver: the methods the register
// was called with, its clock and its paper tape.
class ServicePages : public PageOnRegister {
protected:
    // Gives the method names from the engine's call log in call order; the tests clear the log
    // just before the button they check, so the list holds only that button's commands.
    QStringList Methods()
    {
        QStringList out;
        for (const emu::CallRecord &r : engine->callLog())
            out << r.method;
        return out;
    }
    // Reads the register's clock inside a store transaction; a failed transaction is reported by
    // the EXPECT and leaves a default-constructed QDateTime.
    QDateTime RegisterNow()
    {
        QDateTime now;
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { now = emu::registerNow(s); }));
        return now;
    }
    QString Tape()
    {
        QString text;
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { text = emu::tapeText(s); }));
        return text;
    }
};

TEST_F(ServicePages, CurrentDateAndTimeGoOutAsDateConfirmationAndTime)
{
    TfmDateTime page;
    const QDateTime moment(QDate(2030, 6, 15), QTime(10, 20, 30));
    // SetClock replaces the page's own clock, so both the label and the values sent out are fixed
    // to 15.06.2030 10:20:30.
    page.SetClock([&] { return moment; });
    page.ShowClock();
    EXPECT_EQ(page.lblClock->text(), QStringLiteral("15.06.2030  10:20:30"));
    engine->clearCallLog();
    ButtonOf(&page, "btnSetCurrentDateTime")->click();
    EXPECT_EQ(Methods(), QStringList({QStringLiteral("SetDate"), QStringLiteral("ConfirmDate"), QStringLiteral("SetTime")}));
    // The 5-second margin covers the register's clock running on between the set and the read.
    EXPECT_LE(std::abs(RegisterNow().secsTo(moment)), 5);
}

TEST_F(ServicePages, TheClockSetAcrossMidnightEndsOnTheNewDay)
{
    TfmDateTime page;
    // The first reading is a moment before midnight, every later one just after it.
    const QDateTime before(QDate(2030, 12, 31), QTime(23, 59, 59, 900));
    const QDateTime after(QDate(2031, 1, 1), QTime(0, 0, 0, 400));
    int readings = 0;
    // readings++ == 0 holds only on the first call, so that call sees 31.12.2030 23:59:59.900 and
    // every later one sees 01.01.2031 00:00:00.400.
    page.SetClock([&] { return readings++ == 0 ? before : after; });
    engine->clearCallLog();
    ButtonOf(&page, "btnSetCurrentDateTime")->click();
    // The expected calls send and confirm the date twice: once from the first reading, and again
    // from a later reading whose date has moved on. Only then does the time go out, so the
    // register ends on 01.01.2031 and not a day behind.
    EXPECT_EQ(Methods(), QStringList({QStringLiteral("SetDate"), QStringLiteral("ConfirmDate"), QStringLiteral("SetDate"),
                                      QStringLiteral("ConfirmDate"), QStringLiteral("SetTime")}));
    const QDateTime now = RegisterNow();
    EXPECT_EQ(now.date(), after.date());
    EXPECT_LE(std::abs(now.secsTo(after)), 5) << now.toString(Qt::ISODate).toStdString();
}

TEST_F(ServicePages, DateAndTimeFieldsGoOutAsTyped)
{
    TfmDateTime page;
    page.SetClock([] { return QDateTime(QDate(2031, 2, 3), QTime(4, 5, 6)); });
    ButtonOf(&page, "btnCurrentDate")->click();
    ButtonOf(&page, "btnCurrentTime")->click();
    EXPECT_EQ(page.dtpDate->date(), QDate(2031, 2, 3));
    EXPECT_EQ(page.dtpTime->time(), QTime(4, 5, 6));
    ButtonOf(&page, "btnConfirmDate")->click();
    EXPECT_NE(Driver()->ResultCode(), 0) << "a date is confirmed only after it was set";
    ButtonOf(&page, "btnSetDate")->click();
    ButtonOf(&page, "btnConfirmDate")->click();
    ButtonOf(&page, "btnSetTime")->click();
    EXPECT_EQ(Driver()->ResultCode(), 0);
    EXPECT_LE(std::abs(RegisterNow().secsTo(QDateTime(QDate(2031, 2, 3), QTime(4, 5, 6)))), 5);
}

TEST_F(ServicePages, ResetButtonsRunTheirCommandsAndThePaperShowsThem)
{
    TfmResetSettings page;
    const struct {
        const char *button;
        const char *method;
        const char *printed;
    } cases[] = {
        {"btnResetSummary", "ResetSummary", "ОБЩЕЕ ГАШЕНИЕ"},
        {"btnResetSettings", "ResetSettings", "ТЕХНОЛОГИЧЕСКОЕ ОБНУЛЕНИЕ"},
        {"btnInitEEPROM", "InitEEPROM", "ИНИЦИАЛИЗАЦИЯ EEPROM"},
    };
    for (const auto &c : cases) {
        engine->clearCallLog();
        ButtonOf(&page, c.button)->click();
        // Each reset button must send exactly its one command, succeed, and leave its printed
        // heading on the tape.
        EXPECT_EQ(Methods(), QStringList(QString::fromLatin1(c.method))) << c.button;
        EXPECT_EQ(Driver()->ResultCode(), 0) << c.button;
        EXPECT_TRUE(Tape().contains(QString::fromUtf8(c.printed))) << c.button;
    }
}

TEST_F(ServicePages, TheDrawerOpensAndAJunkNumberSendsNothing)
{
    TfmCashDrawer page;
    // 4294967297 is 2^32 + 1; cut to 32 bits it would be 1, the drawer opened below. The number
    // must instead be refused with one message box and no command sent.
    page.edtDrawerNumber->setText(QStringLiteral("4294967297"));
    engine->clearCallLog();
    ButtonOf(&page, "btnOpenDrawer")->click();
    EXPECT_TRUE(Methods().isEmpty());
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    page.edtDrawerNumber->setText(QStringLiteral("1"));
    ButtonOf(&page, "btnOpenDrawer")->click();
    // The status read must succeed before IsDrawerOpen is taken as the register's answer.
    ASSERT_EQ(Driver()->GetECRStatus(), 0);
    EXPECT_TRUE(Driver()->IsDrawerOpen());
}

TEST_F(ServicePages, AWrittenKeyLeavesTheFieldAndARefusedOneStays)
{
    TfmAuthKey page;
    const QString key = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    // A 20-character part of the 32-character key is refused and stays in the field. An accepted
    // write clears the field. A second write after a key is in place is refused until the rewrite
    // button is used.
    page.edtAuthKey->setText(key.left(20));
    ButtonOf(&page, "btnWriteAuthKey")->click();
    EXPECT_NE(Driver()->ResultCode(), 0);
    EXPECT_EQ(page.edtAuthKey->text(), key.left(20));
    page.edtAuthKey->setText(key);
    ButtonOf(&page, "btnWriteAuthKey")->click();
    EXPECT_EQ(Driver()->ResultCode(), 0);
    EXPECT_EQ(page.edtAuthKey->text(), QString());
    page.edtAuthKey->setText(key);
    ButtonOf(&page, "btnWriteAuthKey")->click();
    EXPECT_NE(Driver()->ResultCode(), 0) << "a second key is a rewrite";
    EXPECT_EQ(page.edtAuthKey->text(), key);
    ButtonOf(&page, "btnRewriteAuthKey")->click();
    EXPECT_EQ(Driver()->ResultCode(), 0);
    EXPECT_EQ(page.edtAuthKey->text(), QString());
    ButtonOf(&page, "btnResetAuthKey")->click();
    EXPECT_EQ(Driver()->ResultCode(), 0);
}

TEST_F(ServicePages, ARestartLeavesTheRegisterSilentForAMoment)
{
    TfmReboot page;
    engine->clearCallLog();
    ButtonOf(&page, "btnReboot")->click();
    EXPECT_EQ(Methods(), QStringList(QStringLiteral("RebootKKT")));
    EXPECT_EQ(Driver()->ResultCode(), 0);
    EXPECT_EQ(Driver()->GetECRStatus(), zelmar::kNoLink);
}

TEST_F(ServicePages, TheAuthorisationKeyAndTheInspectorsPasswordNeverReachTheSavedSettings)
{
    ClearBenchSettings();
    const std::vector<TPageGroup> catalogue = {
        {"Сервис", true, {MakePage<TfmAuthKey>, MakePage<TfmCashDrawer>, MakePage<TfmTaxOfficer>}}};
    const QString key = QStringLiteral("FEEDFACECAFEBEEF0BADF00DDEADC0DE");
    const QString inspectorPassword = QStringLiteral("73915");
    {
        TfmMain window(catalogue);
        auto *page = window.Pages()->PageByClass<TfmAuthKey>();
        // The refused key is still in the field when the window closes at the brace, so the saved
        // file is checked with the secret present on the page.
        page->edtAuthKey->setText(key.left(30)); // refused: the key stays in the field
        ButtonOf(page, "btnWriteAuthKey")->click();
        ASSERT_EQ(page->edtAuthKey->text(), key.left(30));
        window.Pages()->PageByClass<TfmCashDrawer>()->edtDrawerNumber->setText(QStringLiteral("1"));
        auto *inspector = window.Pages()->PageByClass<TfmTaxOfficer>();
        inspector->edtNewPasswordTI->setText(inspectorPassword);
        inspector->edtRNM->setText(QStringLiteral("4455"));
    }
    // The raw settings file is searched. Neither the secrets nor their field names may appear,
    // while edtDrawerNumber and the RNM value 4455 show that saving itself ran.
    QFile file(TRegistryStore::FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << TRegistryStore::FileName().toStdString();
    const QByteArray saved = file.readAll();
    EXPECT_FALSE(saved.contains(key.left(30).toLatin1()));
    EXPECT_FALSE(saved.contains("edtAuthKey"));
    EXPECT_FALSE(saved.contains(inspectorPassword.toLatin1()));
    EXPECT_FALSE(saved.contains("edtNewPasswordTI"));
    EXPECT_TRUE(saved.contains("edtDrawerNumber")) << "the other fields are still saved";
    EXPECT_TRUE(saved.contains("4455"));
    {
        // A second start restores the saved fields but leaves the key field empty and the password
        // field without the typed password.
        TfmMain again(catalogue);
        EXPECT_EQ(again.Pages()->PageByClass<TfmAuthKey>()->edtAuthKey->text(), QString());
        EXPECT_EQ(again.Pages()->PageByClass<TfmCashDrawer>()->edtDrawerNumber->text(), QStringLiteral("1"));
        EXPECT_NE(again.Pages()->PageByClass<TfmTaxOfficer>()->edtNewPasswordTI->text(), inspectorPassword);
        EXPECT_EQ(again.Pages()->PageByClass<TfmTaxOfficer>()->edtRNM->text(), QStringLiteral("4455"));
    }
    ClearBenchSettings();
}

} // namespace
