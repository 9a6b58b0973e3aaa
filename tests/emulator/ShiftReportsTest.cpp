// The register's shift reports, printed from its totals: each report's text for a register in
// a known state, the Z report's clearing, the Z report through the buffer.
#include "emulator/engine/ReceiptForms.h"
#include "emulator/engine/ShiftReports.h"
#include "emulator/engine/StatusState.h"
#include "tests/emulator/ReceiptOnRegister.h"

using namespace zelmar;
namespace fn = emu::fn;
namespace reports = emu::reports;

namespace {

class ShiftReports : public ReceiptOnRegister {
public:
    // A shift with two sales (one with a ware code and a discount), a return of a sale, a
    // cancelled sale, cash in and out, and a cashless purchase by another cashier.
    void MakeKnownShift()
    {
        // The password picks the cashier: the cashier report lists this shift's sales under Кассир
        // 1 and the later purchase under Кассир 2.
        driver->SetPassword(1);
        driver->SetUseWareCode(true);
        // The ware code is on only for the first bun and the return. The wares report therefore
        // shows code 11 with 2.000 for 200.00, and the milk is not counted.
        driver->SetWareCode(11);
        SetItem(100, 2, 1, 1, QStringLiteral("Булка"));
        ASSERT_EQ(driver->Sale(), 0);
        driver->SetUseWareCode(false);
        SetItem(50, 1, 2, 2, QStringLiteral("Молоко"));
        ASSERT_EQ(driver->Sale(), 0);
        // The 10-rouble discount takes the 240 receipt total below the 250 in goods. The tax
        // report's 22% turnover is 190 and not 200, and 190 * 22 / 122 gives the 34.26 shown.
        ASSERT_EQ(Adjust(&TZelmar::Discount, 10, 1), 0);
        // Paying 300 against 240 records cash receipts of 240, not 300. The drawer later holds 240
        // - 20 + 100 - 30 = 290.
        Pay({300});
        ASSERT_EQ(driver->CloseCheck(), 0);

        driver->SetUseWareCode(true);
        SetItem(20, 1, 1, 1, QStringLiteral("Булка"));
        ASSERT_EQ(driver->ReturnSale(), 0);
        driver->SetUseWareCode(false);
        Pay({20});
        ASSERT_EQ(driver->CloseCheck(), 0);

        // A 5-rouble sale cancelled before closing appears only as АННУЛИРОВАНО 1 =5.00 and adds
        // nothing to the totals.
        ASSERT_EQ(Item(&TZelmar::Sale, 5, 1), 0);
        ASSERT_EQ(driver->CancelCheck(), 0);

        driver->SetSumm1(rub(100));
        ASSERT_EQ(driver->CashIncome(), 0);
        driver->SetSumm1(rub(30));
        ASSERT_EQ(driver->CashOutcome(), 0);

        // Moving the clock by one hour puts the purchase in the next hourly bucket (15:00 - 16:00)
        // while the sales stay in 14:00 - 15:00.
        MoveClock(3600);
        driver->SetPassword(2);
        ASSERT_EQ(Item(&TZelmar::Buy, 30, 1, 3), 0);
        // The zero first amount and 30 as the second payment make the purchase show as
        // ЭЛЕКТРОННЫМИ in the X report.
        Pay({0, 30});
        ASSERT_EQ(driver->CloseCheck(), 0);
        // Restores cashier 1 so later commands in a test run as the cashier of the sales.
        driver->SetPassword(1);
    }

    // Tax slots 2 to 4 are zeroed each time so only Tax1 applies and no value from an earlier item
    // carries over.
    void SetItem(double price, double quantity, int department, int tax, const QString &name)
    {
        driver->SetPrice(rub(price));
        driver->SetQuantity(quantity);
        driver->SetDepartment(department);
        driver->SetTax1(tax);
        driver->SetTax2(0);
        driver->SetTax3(0);
        driver->SetTax4(0);
        driver->SetStringForPrinting(name);
    }

    // Builds a report's text straight from the store at the register's form width without printing
    // anything. Tests use it as the expected text and compare it with what the command prints.
    QString Body(reports::Kind kind)
    {
        return WithStore<QString>([&](emu::Store &s) {
            return reports::body(s, engine->profile(), kind, emu::form::width(s, engine->profile())).join(QLatin1Char('\n'));
        });
    }
};

TEST_F(ShiftReports, EachReportsTextForAKnownShift)
{
    MakeKnownShift();
    // Department totals count item lines before the discount: ПРИХОД 2 =250.00. Cashier and hourly
    // totals count receipts after it: 1 =240.00.
    const struct {
        reports::Kind kind;
        int (TZelmar::*method)();
        const char *text;
    } cases[] = {
        {reports::Kind::X, &TZelmar::PrintReportWithoutCleaning,
         "СМЕНА № 1                                ОТКРЫТА\n"
         "ПРИХОД\n"
         "  ЧЕКОВ                                        1\n"
         "  СУММА                                  =240.00\n"
         "  СКИДКИ                                1 =10.00\n"
         "  АННУЛИРОВАНО                           1 =5.00\n"
         "  НАЛИЧНЫМИ                              =240.00\n"
         "  НДС 22%                                 =34.26\n"
         "  НДС 10%                                  =4.55\n"
         "РАСХОД\n"
         "  ЧЕКОВ                                        1\n"
         "  СУММА                                   =30.00\n"
         "  ЭЛЕКТРОННЫМИ                            =30.00\n"
         "ВОЗВРАТ ПРИХОДА\n"
         "  ЧЕКОВ                                        1\n"
         "  СУММА                                   =20.00\n"
         "  НАЛИЧНЫМИ                               =20.00\n"
         "  НДС 22%                                  =3.61\n"
         "ВОЗВРАТ РАСХОДА\n"
         "  ЧЕКОВ                                        0\n"
         "  СУММА                                    =0.00\n"
         "------------------------------------------------\n"
         "ВНЕСЕНИЙ 1                               =100.00\n"
         "ВЫПЛАТ 1                                  =30.00\n"
         "НАЛИЧНОСТЬ В КАССЕ                       =290.00\n"
         "------------------------------------------------\n"
         "НЕОБНУЛЯЕМЫЕ СУММЫ\n"
         "  ПРИХОД                                 =240.00\n"
         "  РАСХОД                                  =30.00\n"
         "  ВОЗВРАТ ПРИХОДА                         =20.00\n"
         "  ВОЗВРАТ РАСХОДА                          =0.00"},
        {reports::Kind::Departments, &TZelmar::PrintDepartmentReport,
         "ОТДЕЛ 1\n"
         "  ПРИХОД                               1 =200.00\n"
         "  ВОЗВРАТ ПРИХОДА                       1 =20.00\n"
         "ОТДЕЛ 2\n"
         "  ПРИХОД                                1 =50.00\n"
         "ОТДЕЛ 3\n"
         "  РАСХОД                                1 =30.00\n"
         "------------------------------------------------\n"
         "ИТОГО\n"
         "  ПРИХОД                               2 =250.00\n"
         "  РАСХОД                                1 =30.00\n"
         "  ВОЗВРАТ ПРИХОДА                       1 =20.00"},
        {reports::Kind::Taxes, &TZelmar::PrintTaxReport,
         "НДС 22%\n"
         "  ПРИХОД\n"
         "    ОБОРОТ                               =190.00\n"
         "    НАЛОГ                                 =34.26\n"
         "  ВОЗВРАТ ПРИХОДА\n"
         "    ОБОРОТ                                =20.00\n"
         "    НАЛОГ                                  =3.61\n"
         "НДС 10%\n"
         "  ПРИХОД\n"
         "    ОБОРОТ                                =50.00\n"
         "    НАЛОГ                                  =4.55"},
        {reports::Kind::Cashiers, &TZelmar::PrintCashierReport,
         "Кассир 1\n"
         "  ПРИХОД                               1 =240.00\n"
         "  ВОЗВРАТ ПРИХОДА                       1 =20.00\n"
         "Кассир 2\n"
         "  РАСХОД                                1 =30.00\n"
         "------------------------------------------------\n"
         "ИТОГО\n"
         "  ПРИХОД                               1 =240.00\n"
         "  РАСХОД                                1 =30.00\n"
         "  ВОЗВРАТ ПРИХОДА                       1 =20.00"},
        {reports::Kind::Hours, &TZelmar::PrintHourlyReport,
         "14:00 - 15:00\n"
         "  ПРИХОД                               1 =240.00\n"
         "  ВОЗВРАТ ПРИХОДА                       1 =20.00\n"
         "15:00 - 16:00\n"
         "  РАСХОД                                1 =30.00\n"
         "------------------------------------------------\n"
         "ИТОГО\n"
         "  ПРИХОД                               1 =240.00\n"
         "  РАСХОД                                1 =30.00\n"
         "  ВОЗВРАТ ПРИХОДА                       1 =20.00"},
        {reports::Kind::Wares, &TZelmar::PrintWareReport,
         "ТОВАР КОД 11\n"
         "  ПРИХОД 2.000                           =200.00\n"
         "  ВОЗВРАТ ПРИХОДА 1.000                   =20.00"},
        {reports::Kind::OperationRegisters, &TZelmar::PrintOperationReg,
         "000 Количество приходов по отделу 1            1\n"
         "001 Количество приходов по отделу 2            1\n"
         "018 Количество расходов по отделу 3            1\n"
         "032 Количество возвратов прихода по отделу 1   1\n"
         "064 Количество скидок на приходов              1\n"
         "072 Количество чеков приходов за смену         1\n"
         "073 Количество чеков расходов за смену         1\n"
         "074 Количество чеков возвратов прихода за смен 1\n"
         "076 Аннулировано чеков приходов                1\n"
         "152 Сквозной номер чека приходов               1\n"
         "153 Сквозной номер чека расходов               1\n"
         "154 Сквозной номер чека возвратов прихода      1\n"
         "156 Количество внесений за смену               1\n"
         "157 Количество выплат за смену                 1\n"
         "158 Сквозной номер документа                  12\n"
         "161 Количество аннулированных документов       1"},
    };
    for (const auto &c : cases) {
        // The body is taken before the command runs. None of these reports clears counters, so the
        // printed text must contain exactly this body.
        const QString body = Body(c.kind);
        // Marks the end of the tape so Tape(tape) returns only what this report printed.
        const qint64 tape = TapeEnd();
        ASSERT_EQ((driver.get()->*c.method)(), 0);
        const QString printed = Tape(tape);
        EXPECT_EQ(body, QString::fromUtf8(c.text)) << qPrintable(reports::title(c.kind));
        EXPECT_TRUE(printed.contains(reports::title(c.kind)));
        EXPECT_TRUE(printed.contains(body));
    }
}

} // namespace

namespace {

TEST_F(ShiftReports, TheZReportPrintsTheTotalsClosesTheShiftAndClearsItsCounters)
{
    MakeKnownShift();
    // The totals are captured before the Z report because afterwards the shift counters read zero
    // and the body no longer matches.
    const QString totals = Body(reports::Kind::Z);
    const int document = LastDocument();
    const qint64 tape = TapeEnd();
    driver->SetPassword(kSysAdminPassword);
    ASSERT_EQ(driver->PrintReportWithCleaning(), 0);

    const QString printed = Tape(tape);
    EXPECT_TRUE(printed.contains(reports::title(reports::Kind::Z)));
    EXPECT_TRUE(printed.contains(totals));
    EXPECT_LT(printed.indexOf(totals), printed.indexOf(QStringLiteral("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ")))
        << "the totals come before the storage's closing document";
    // The Z report adds exactly one document, and that document is the shift-closing one.
    EXPECT_EQ(LastDocument(), document + 1);
    EXPECT_EQ(Document(document + 1)->type, fn::kDocCloseShift);
    EXPECT_EQ(EcrMode(), emu::kModeShiftClosed);

    // Shift counters are cleared; the drawer, the running numbers and the grand totals stay.
    EXPECT_EQ(CashReg(0), 0);
    // Register 245 is cleared by the Z report and later reads 7 after the single 7-rouble sale of
    // shift 2, so it follows the current shift. Register 241, the drawer, keeps 290.
    EXPECT_EQ(CashReg(245), 0);
    EXPECT_EQ(OperationReg(72), 0);
    EXPECT_EQ(CashReg(241), rub(290));
    EXPECT_EQ(CashReg(225), rub(240));
    EXPECT_EQ(OperationReg(152), 1);
    EXPECT_EQ(OperationReg(159), 1);
    // With the counters cleared, the departments report has nothing to list and reads НЕТ ДАННЫХ.
    EXPECT_TRUE(Body(reports::Kind::Departments) == QStringLiteral("НЕТ ДАННЫХ"));
    EXPECT_TRUE(Body(reports::Kind::X).contains(QStringLiteral("СМЕНА № 1                                ЗАКРЫТА")));

    // A closed shift has nothing to close; the next receipt opens shift 2.
    EXPECT_EQ(driver->PrintReportWithCleaning(), fn::kResultOtherState);
    // The first receipt after the close opens shift 2, which the X report then names.
    ASSERT_EQ(Item(&TZelmar::Sale, 7, 1), 0);
    Pay({7});
    ASSERT_EQ(driver->CloseCheck(), 0);
    EXPECT_TRUE(Body(reports::Kind::X).contains(QStringLiteral("СМЕНА № 2")));
    EXPECT_EQ(CashReg(245), rub(7));
}

TEST_F(ShiftReports, ReportsWaitWhileAReceiptIsOpen)
{
    // An item leaves the receipt open, so every report, including the Z report under the system
    // administrator's password, is refused with kResultReceiptOpen and the mode stays
    // document-open.
    ASSERT_EQ(Item(&TZelmar::Sale, 7, 1), 0);
    EXPECT_EQ(driver->PrintReportWithoutCleaning(), emu::receipt::kResultReceiptOpen);
    EXPECT_EQ(driver->PrintDepartmentReport(), emu::receipt::kResultReceiptOpen);
    driver->SetPassword(kSysAdminPassword);
    EXPECT_EQ(driver->PrintReportWithCleaning(), emu::receipt::kResultReceiptOpen);
    EXPECT_EQ(EcrMode(), emu::kModeDocumentOpen);
}

TEST_F(ShiftReports, AZReportThroughTheBuffer)
{
    MakeKnownShift();
    const QString totals = Body(reports::Kind::Z);
    const int document = LastDocument();
    // With nothing buffered yet, printing from the buffer is refused.
    EXPECT_EQ(driver->PrintZReportFromBuffer(), emu::receipt::kResultNothingToRepeat);

    qint64 tape = TapeEnd();
    // Buffering the Z report still closes the shift, writes the closing document and clears the
    // shift counters, but it keeps the totals off the tape until they are printed from the buffer.
    ASSERT_EQ(driver->PrintZReportInBuffer(), 0);
    EXPECT_FALSE(Tape(tape).contains(totals)) << "the totals wait in the buffer";
    EXPECT_EQ(Document(document + 1)->type, fn::kDocCloseShift);
    EXPECT_EQ(EcrMode(), emu::kModeShiftClosed);
    EXPECT_EQ(CashReg(245), 0);
    EXPECT_EQ(WithStore<int>([](emu::Store &s) { return reports::bufferedCount(s); }), 1);

    tape = TapeEnd();
    ASSERT_EQ(driver->PrintZReportFromBuffer(), 0);
    const QString printed = Tape(tape);
    EXPECT_TRUE(printed.contains(reports::title(reports::Kind::Z)));
    EXPECT_TRUE(printed.contains(totals));
    // Printing from the buffer leaves it empty, so a second print is refused again.
    EXPECT_EQ(driver->PrintZReportFromBuffer(), emu::receipt::kResultNothingToRepeat);
}

} // namespace
