// The tax inspector's pages "НИ" and "НИ 2" against the virtual register: when the password
// question is asked, a wrong password that locks the printer until the right one, the
// fiscalisation and its parameters, the short reports' totals.
#include "emulator/engine/FiscalMemory.h"
#include "emulator/engine/Receipt.h"
#include "testbench/pages/service/fmuTaxOfficer.h"
#include "testbench/pages/service/fmuTaxOfficer2.h"
#include "testbench/shell/untPageDialogs.h"
#include "tests/testbench/PageOnRegister.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kInspector = 0; // the model's default inspector password
// Used both as the cashier's password and as the wrong inspector password in the lock test.
constexpr int kAdministrator = 30;

class TaxOfficerPages : public PageOnRegister {
protected:
    void SetUp() override
    {
        PageOnRegister::SetUp();
        // The hook goes in after the base fixture is set up and comes out before it is torn down.
        // It records "title | text" for each question and returns YesNoAnswer.
        FPreviousYesNo = SetYesNoQuestion([this](QWidget *, const QString &title, const QString &text) {
            YesNo << title + QStringLiteral(" | ") + text;
            return YesNoAnswer;
        });
    }
    void TearDown() override
    {
        SetYesNoQuestion(FPreviousYesNo);
        PageOnRegister::TearDown();
    }
    // The tests below that set this model flag get the password question;
    // WithoutTheLockTheFirstPageAsksNothing shows that without it nothing is asked.
    void WithInspectorLock() { SetState(QStringLiteral("param.40"), true); }
    void RecordShift(int number, const QDate &date, qint64 sale, qint64 buy, qint64 saleReturn, qint64 buyReturn)
    {
        // Writes a shift straight into fiscal memory inside a transaction, so the reports have
        // data without running a shift through the driver.
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { emu::fm::recordShift(s, {number, date, sale, buy, saleReturn, buyReturn}); }));
    }
    int PrintResult()
    {
        // A separate driver with the administrator password prints, so its result code shows
        // whether the printer is locked whatever password Driver() holds.
        auto cashier = makeDriver();
        cashier->SetPassword(kAdministrator);
        cashier->SetStringForPrinting(QStringLiteral("проверка"));
        return cashier->PrintString();
    }

    QStringList YesNo;
    bool YesNoAnswer = true;

private:
    TOkCancelQuestion FPreviousYesNo;
};

TEST_F(TaxOfficerPages, AWrongPasswordLocksThePrinterUntilTheRightOne)
{
    WithInspectorLock();
    TfmTaxOfficer2 page;
    Driver()->SetPassword(kAdministrator);
    // With password 30, the page asks once and sends 30 as the inspector's password. It is wrong,
    // which gives kResultWrongPassword and leaves printing locked.
    ButtonOf(&page, "btnShortReportInSessionRange")->click();
    ASSERT_EQ(YesNo.size(), 1);
    EXPECT_EQ(YesNo[0], QStringLiteral("Внимание! | Будет введен пароль налогового инспектора (30)\n"
                                       "В случае ошибки принтер будет заблокирован до ввода правильного пароля.\nПродолжить?"));
    EXPECT_EQ(Driver()->ResultCode(), emu::fm::kResultWrongPassword);
    EXPECT_EQ(PrintResult(), emu::fm::kResultLocked);

    // No: nothing goes to the register.
    YesNoAnswer = false;
    // The log is cleared so the count covers only the click answered No.
    engine->clearCallLog();
    ButtonOf(&page, "btnShortReportInSessionRange")->click();
    EXPECT_EQ(CallCount(QStringLiteral("GetShortReportInSessionRange")), 0);

    // Shift 1 holds sales 1000000, purchases 20000, sale returns 30000 and purchase returns 40000.
    // The report's first and fourth sums must show the first and last of these, formatted by
    // AmountToStr.
    RecordShift(1, QDate(2030, 3, 1), 1000000, 20000, 30000, 40000);
    Driver()->SetPassword(kInspector);
    YesNo.clear();
    ButtonOf(&page, "btnShortReportInSessionRange")->click();
    EXPECT_TRUE(YesNo.isEmpty()) << "the driver holds this password as the inspector's already";
    EXPECT_EQ(Driver()->ResultCode(), 0);
    EXPECT_EQ(PrintResult(), 0) << "the right password lifted the lock";
    EXPECT_EQ(page.edtSumm1->text(), Driver()->AmountToStr(1000000));
    EXPECT_EQ(page.edtSumm4->text(), Driver()->AmountToStr(40000));
}

TEST_F(TaxOfficerPages, WithoutTheLockTheFirstPageAsksNothing)
{
    TfmTaxOfficer page;
    Driver()->SetPassword(kAdministrator);
    ButtonOf(&page, "btnFiscalization")->click();
    ButtonOf(&page, "btnGetRangeDatesAndSessions")->click();
    EXPECT_TRUE(YesNo.isEmpty());
    EXPECT_EQ(CallCount(QStringLiteral("Fiscalization")), 1);
}

TEST_F(TaxOfficerPages, FiscalisationAsksTwiceOnALockedModelAndShowsItsResult)
{
    WithInspectorLock();
    TfmTaxOfficer page;
    Driver()->SetPassword(kInspector);
    Driver()->SetEnteredTaxPassword(-1);
    page.edtNewPasswordTI->setText(QStringLiteral("77"));
    page.edtRNM->setText(QStringLiteral("0000000001012345"));
    page.edtINN->setText(QStringLiteral("7701234567"));
    // Answering No to the first question stops the page before the password question and before
    // any call.
    YesNoAnswer = false;
    ButtonOf(&page, "btnFiscalization")->click();
    ASSERT_EQ(YesNo.size(), 1);
    EXPECT_TRUE(YesNo[0].contains(QStringLiteral("Фискализацию аппарата нельзя отменить.")));
    EXPECT_EQ(CallCount(QStringLiteral("Fiscalization")), 0);

    YesNoAnswer = true;
    YesNo.clear();
    ButtonOf(&page, "btnFiscalization")->click();
    EXPECT_EQ(YesNo.size(), 2) << "the undoable step, then the password";
    ASSERT_EQ(Driver()->ResultCode(), 0);
    EXPECT_EQ(page.edtRegistrationNumber->text(), QStringLiteral("1"));
    // One fiscalisation used, so registration number 1 and kFiscalizationsAllowed - 1 left.
    EXPECT_EQ(page.edtFreeRegistration->text(), QString::number(emu::fm::kFiscalizationsAllowed - 1));
    EXPECT_FALSE(page.edtDate->text().isEmpty());

    // The new password is the inspector's now; the old one fails and leaves the fields.
    page.edtNewPasswordTI->setText(QStringLiteral("5"));
    page.edtRNM->setText(QStringLiteral("9"));
    ButtonOf(&page, "btnGetFiscalizationParameters")->click();
    // Driver() still holds the old inspector password, while fiscalisation set 77, so the query
    // fails.
    EXPECT_NE(Driver()->ResultCode(), 0);
    EXPECT_EQ(page.edtNewPasswordTI->text(), QStringLiteral("5"));
    EXPECT_EQ(page.edtRNM->text(), QStringLiteral("9"));
    // The failed query leaves the typed password and RNM in place but empties the date.
    EXPECT_TRUE(page.edtDate->text().isEmpty());

    Driver()->SetPassword(77);
    ButtonOf(&page, "btnGetFiscalizationParameters")->click();
    ASSERT_EQ(Driver()->ResultCode(), 0);
    EXPECT_EQ(page.edtNewPasswordTI->text(), QStringLiteral("77"));
    EXPECT_EQ(page.edtRNM->text(), QStringLiteral("0000000001012345"));
    EXPECT_EQ(page.edtINN->text(), QStringLiteral("7701234567"));
}

TEST_F(TaxOfficerPages, ANewPasswordThatIsNoNumberSendsNothing)
{
    TfmTaxOfficer page;
    Driver()->SetPassword(kInspector);
    // 4294967296 is 2^32, just above any 32-bit value, "1.5" is not a whole number, and the third
    // value is empty. Each must give one message box and no Fiscalization call.
    for (const char *typed : {"4294967296", "1.5", ""}) {
        page.edtNewPasswordTI->setText(QString::fromLatin1(typed));
        // Cleared for each row, so the box count belongs to that click alone.
        boxes.Boxes.clear();
        ButtonOf(&page, "btnFiscalization")->click();
        EXPECT_EQ(CallCount(QStringLiteral("Fiscalization")), 0) << typed;
        EXPECT_EQ(boxes.Boxes.size(), 1u) << typed;
    }
}

TEST_F(TaxOfficerPages, RangesAndReportsRefreshTheRangeFields)
{
    // Fiscal memory holds shifts 4 and 5 only, so the range query must return 4 to 5 with their
    // dates.
    RecordShift(4, QDate(2030, 3, 1), 100, 0, 0, 0);
    RecordShift(5, QDate(2030, 3, 2), 200, 0, 0, 0);
    TfmTaxOfficer page;
    Driver()->SetPassword(kInspector);
    ButtonOf(&page, "btnGetRangeDatesAndSessions")->click();
    EXPECT_EQ(page.edtFirstSessionNumber->text(), QStringLiteral("4"));
    EXPECT_EQ(page.edtLastSessionNumber->text(), QStringLiteral("5"));
    EXPECT_EQ(page.dtpFirstSessionDate->date(), QDate(2030, 3, 1));
    EXPECT_EQ(page.dtpLastSessionDate->date(), QDate(2030, 3, 2));
    // Asks for shifts 1 to 4, while memory starts at shift 4. After the report the fields show the
    // range actually used, 4 to 4.
    page.edtFirstSessionNumber->setText(QStringLiteral("1"));
    page.edtLastSessionNumber->setText(QStringLiteral("4"));
    ButtonOf(&page, "btnFiscalReportForSessionRange")->click();
    ASSERT_EQ(Driver()->ResultCode(), 0);
    EXPECT_EQ(page.edtFirstSessionNumber->text(), QStringLiteral("4"));
    EXPECT_EQ(page.edtLastSessionNumber->text(), QStringLiteral("4"));
    ButtonOf(&page, "btnPrintOperationalTaxReport")->click();
    EXPECT_EQ(Driver()->ResultCode(), 0);
}

} // namespace
