// The controller's register routines against the virtual register.
#include "WizardFixture.h"

#include "common/Errors.h"
#include "driver/core/ResultCodes.h"
#include "wizard/frame/untController.h"

#include <gmock/gmock.h>

#include <algorithm>

using namespace wizard;

namespace {

// Fixture for the controller's register routines. Its helpers read the emulator's call log and
// turn a thrown EError into its message, so a test can compare the error text itself.
class ControllerRoutines : public WizardTest {
protected:
    // The inputs of the last call of a method.
    QVariantMap LastInputs(const QString &Method) const
    {
        // The log is taken by value and walked from the newest entry back, so the most recent call
        // of Method wins. A method that never ran gives an empty map, and then
        // `.value(...).toInt()` yields 0.
        const auto log = Engine->callLog();
        for (auto it = log.crbegin(); it != log.crend(); ++it)
            if (it->method == Method)
                return it->inputs;
        return {};
    }
    // Counts every call of Method in the fixture's list of called methods. It is cast to int so it
    // compares cleanly with plain int literals.
    int CountOf(const QString &Method) const { return int(CalledMethods().count(Method)); }
    // Runs Step and returns the message of an EError it throws. It returns an empty string when
    // Step finishes normally. Any other exception type is not caught and fails the test.
    QString ErrorOf(const std::function<void()> &Step)
    {
        try {
            Step();
        } catch (const EError &e) {
            return e.Message();
        }
        return QString();
    }
};

TEST_F(ControllerRoutines, CheckResultPassesZeroAndNamesAnyOtherCode)
{
    TZelmar &d = Driver();
    EXPECT_NO_THROW(CheckResult(d, 0));
    // The result is set on the driver before the check because CheckResult builds its text from
    // the driver's description of its current result. Here that gives "Ошибка 93, " followed by
    // that description.
    d.setResult(zelmar::kRegNoSuchTableOrField);
    EXPECT_FALSE(d.ResultCodeDescription().isEmpty());
    EXPECT_EQ(ErrorOf([&] { CheckResult(d, zelmar::kRegNoSuchTableOrField); }),
              QStringLiteral("Ошибка 93, ") + d.ResultCodeDescription());
}

// Table 17 passes through without reading any model parameter. Tables 18, 19 and 24 follow model
// parameters 72, 73 and 75 once they are set; for example, with parameter 72 = 13, logical table
// 18 becomes table 13. Before the parameters are set, 18 stays 18.
TEST_F(ControllerRoutines, LogicalTablesFollowTheModelParameters)
{
    TZelmar &d = Driver();
    EXPECT_EQ(RealTableNumber(d, 17), 17);
    EXPECT_EQ(CountOf("ReadModelParamValue"), 0);
    EXPECT_EQ(RealTableNumber(d, 18), 18);
    // A register whose tables sit elsewhere: the routines use the real numbers.
    SetModelParam(72, 13);
    SetModelParam(73, 21);
    SetModelParam(75, 16);
    EXPECT_EQ(RealTableNumber(d, 18), 13);
    EXPECT_EQ(RealTableNumber(d, 19), 21);
    EXPECT_EQ(RealTableNumber(d, 24), 16);
    // The read and the write both log TableNumber 13 rather than 18. This shows that the cell
    // routines map the table number before they call the driver.
    ReadTableInteger(d, 18, 1, 22);
    EXPECT_EQ(LastInputs("ReadTable").value("TableNumber").toInt(), 13);
    WriteTableInteger(d, 18, 22, 5);
    EXPECT_EQ(LastInputs("WriteTable").value("TableNumber").toInt(), 13);
}

// WriteTableValue asks GetFieldStruct for the field's kind on each call, which is why there are
// two such calls after two writes. A string field receives the number as decimal text, and an
// integer field receives the number itself.
TEST_F(ControllerRoutines, WriteAndReadCellsOfBothKinds)
{
    TZelmar &d = Driver();
    // A string field gets the decimal text.
    WriteTableValue(d, 18, 1, 2, 7712345);
    EXPECT_EQ(LastInputs("WriteTable").value("ValueOfFieldString").toString(), QStringLiteral("7712345"));
    EXPECT_EQ(ReadTableString(d, 18, 1, 2), QStringLiteral("7712345"));
    // An integer field gets the number.
    d.SetValueOfFieldString(QStringLiteral("junk"));
    WriteTableValue(d, 17, 1, 17, 3);
    EXPECT_EQ(LastInputs("WriteTable").value("ValueOfFieldInteger").toInt(), 3);
    EXPECT_EQ(ReadTableInteger(d, 17, 1, 17), 3);
    EXPECT_EQ(CountOf("GetFieldStruct"), 2);
    // WriteTableInteger: row 1 and no type query.
    WriteTableInteger(d, 13, 22, -2147483647 - 1);
    EXPECT_EQ(CountOf("GetFieldStruct"), 2);
    EXPECT_EQ(LastInputs("WriteTable").value("RowNumber").toInt(), 1);
    EXPECT_EQ(ReadTableInteger(d, 13, 1, 22), -2147483647 - 1);
    WriteTableString(d, 18, 1, 9, QStringLiteral("г. Москва, ул. Тверская, 1"));
    EXPECT_EQ(ReadTableString(d, 18, 1, 9), QStringLiteral("г. Москва, ул. Тверская, 1"));
}

// The Opt reads return an empty string or 0 for a missing field (18.1.40) or a missing table (99).
// The plain reads of the same cells throw error 93.
TEST_F(ControllerRoutines, OptionalReadsTolerateOnlyAMissingCell)
{
    TZelmar &d = Driver();
    EXPECT_EQ(ReadTableStringOpt(d, 18, 1, 40), QString());
    EXPECT_EQ(ReadTableIntegerOpt(d, 99, 1, 1), 0);
    EXPECT_THAT(ErrorOf([&] { ReadTableString(d, 18, 1, 40); }).toStdString(), ::testing::StartsWith("Ошибка 93, "));
    EXPECT_THAT(ErrorOf([&] { ReadTableInteger(d, 99, 1, 1); }).toStdString(), ::testing::StartsWith("Ошибка 93, "));
    // A wrong password is an error even for the optional reads' writes.
    d.SetPassword(12345);
    EXPECT_THAT(ErrorOf([&] { WriteTableInteger(d, 17, 17, 2); }).toStdString(), ::testing::StartsWith("Ошибка "));
}

TEST_F(ControllerRoutines, FFDVersionUsesTheLayoutOfModelParameter28)
{
    TZelmar &d = Driver();
    // Plain layout (28 false): 17.1.17, and 17.1.3 := 2 for a code above 0.
    ASSERT_FALSE(HasModelParam28(d));
    // Plain layout: SetFFDVersion writes the code to 17.1.17. A code above 0 also sets 17.1.3 to
    // 2, while code 0 leaves 17.1.3 at 0. GetFFDVersion reads the code back from 17.1.17.
    SetFFDVersion(d, 0);
    EXPECT_EQ(ReadTableInteger(d, 17, 1, 17), 0);
    EXPECT_EQ(ReadTableInteger(d, 17, 1, 3), 0);
    SetFFDVersion(d, 4);
    EXPECT_EQ(ReadTableInteger(d, 17, 1, 17), 4);
    EXPECT_EQ(ReadTableInteger(d, 17, 1, 3), 2);
    EXPECT_EQ(GetFFDVersion(d), 4);

    // Shared-table layout (28 true): written to 10.1.29 with code 1 as 0, read from 10.1.4.
    SetModelParam(28, 1);
    ASSERT_TRUE(HasModelParam28(d));
    // Shared-table layout: code 1 is stored as 0 in 10.1.29, and code 3 is stored as 3.
    SetFFDVersion(d, 1);
    EXPECT_EQ(ReadTableInteger(d, 10, 1, 29), 0);
    SetFFDVersion(d, 3);
    EXPECT_EQ(ReadTableInteger(d, 10, 1, 29), 3);
    // 10.1.4 is set to 2 by hand, so GetFFDVersion returning 2 proves that it reads 10.1.4 and not
    // the 10.1.29 that SetFFDVersion wrote.
    WriteTableValue(d, 10, 1, 4, 2);
    EXPECT_EQ(GetFFDVersion(d), 2);
}

TEST_F(ControllerRoutines, ModelQueries)
{
    TZelmar &d = Driver();
    EXPECT_FALSE(IsModel19(d));
    // UModel reports the model number from the emulator profile's identity.
    EXPECT_EQ(d.UModel(), Engine->profile().identity.value("model").toInt());
    EXPECT_FALSE(HasModelParam28(d));
    SetModelParam(28, 1);
    EXPECT_TRUE(HasModelParam28(d));
}

TEST_F(ControllerRoutines, FFDTexts)
{
    // Codes 0 to 4 each have a text. Any other code, such as 5 or -1, maps to an empty string.
    const std::pair<int, const char *> cases[] = {
        {0, "ФФД 1.0 beta"}, {1, "ФФД 1.0 new"}, {2, "ФФД 1.05"}, {3, "ФФД 1.1"}, {4, "ФФД 1.2"}, {5, ""}, {-1, ""},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(FFDVersionToStr(code), QString::fromUtf8(text)) << code;
}

// The busy loop against scripted results.
class BusyLoop : public WizardTest {
protected:
    // A method answering the codes in order, then the last one for ever.
    std::function<int()> Answers(std::vector<int> Codes)
    {
        // The codes are captured by value. The index is clamped to the last code, so once the list
        // runs out every later call repeats that code; for example, {80} answers 80 for ever. Each
        // call counts itself and also sets the code as the driver's result.
        return [this, Codes] {
            const int code = Codes[std::min(size_t(Calls), Codes.size() - 1)];
            ++Calls;
            return Driver().setResult(code);
        };
    }
    int Calls = 0;
};

TEST_F(BusyLoop, RetriesBusyAnswersUntilTheMethodSucceeds)
{
    // Both 80 and 75 count as busy and are retried. With {80, 75, 80, 0}, the fourth try returns 0
    // and the loop ends.
    EXPECT_NO_THROW(CallWhileBusy(Driver(), Answers({80, 75, 80, 0}), {1, 60000}));
    EXPECT_EQ(Calls, 4);
}

TEST_F(BusyLoop, OtherErrorsEndAtOnce)
{
    // Code 5 is not a busy answer, so the loop throws right after the second try without retrying
    // it.
    EXPECT_THROW(CallWhileBusy(Driver(), Answers({80, 5}), {1, 60000}), EError);
    EXPECT_EQ(Calls, 2);
}

TEST_F(BusyLoop, ARegisterThatStaysBusyEndsWithTheBusyError)
{
    // The watchdog stops a loop that never gives up, so such a loop cannot hang the test run.
    TWatchdog watchdog("busy loop bound");
    try {
        CallWhileBusy(Driver(), Answers({80}), {5, 200});
        FAIL() << "no error";
    } catch (const EError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ошибка 80, "))) << e.Message().toStdString();
    }
    // More than one try shows that the loop retried before it gave up with the busy code.
    EXPECT_GT(Calls, 1);
}

// The pause between tries and the bound, on a clock the test moves: each pause moves it.
TEST_F(BusyLoop, PausesBetweenTriesAndGivesUpAfterAMinute)
{
    struct Case {
        const char *name;
        std::vector<int> answers;
        int calls;           // tries made
        bool fails;          // ends with the busy error
    };
    // With 50 ms pauses, each pause moves the test clock by 50. After 60000 / 50 = 1200 pauses the
    // clock reads 60000, a minute has passed, and try 1201 is the last. No pause follows the last
    // try, so the number of pauses is always the number of calls minus 1.
    const Case cases[] = {
        {"busy twice, then done", {80, 75, 0}, 3, false},
        {"busy for ever", {80}, 60000 / 50 + 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Calls = 0;
        // Each case starts its own clock at 0. Now and Sleep replace the real clock, so the minute
        // passes without any real waiting.
        qint64 clock = 0;
        std::vector<int> pauses;
        TBusyRetry retry;
        retry.Now = [&clock] { return clock; };
        retry.Sleep = [&](int Ms) {
            pauses.push_back(Ms);
            clock += Ms;
        };
        // A loop that neither pauses nor looks at the clock would spin: stop it after a while.
        auto answers = Answers(c.answers);
        // After 100000 calls the method answers 0. A loop that ignored the clock would then end
        // with Calls at 100001 and no error, which fails both checks instead of hanging.
        auto method = [&] { return Calls >= 100000 ? Driver().setResult(0) : answers(); };
        bool failed = false;
        try {
            CallWhileBusy(Driver(), method, retry);
        } catch (const EError &e) {
            failed = true;
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ошибка 80, "))) << e.Message().toStdString();
        }
        EXPECT_EQ(failed, c.fails);
        EXPECT_EQ(Calls, c.calls);
        EXPECT_EQ(pauses.size(), size_t(c.calls - 1));
        EXPECT_TRUE(std::all_of(pauses.begin(), pauses.end(), [](int p) { return p == 50; }));
    }
}

TEST_F(ControllerRoutines, ClearRegParamsResetsWhatAPassGathers)
{
    TController &c = Controller();
    TRegParams &p = c.RegParams;
    p.INN = "7700000000";
    p.RNM = "1";
    p.User = "u";
    p.Cashier = "c";
    p.Address = "a";
    p.AutomatNumber = "n";
    p.TaxOfficeURL = "t";
    p.SenderEmail = "e";
    p.PayPlace = "p";
    p.OFDName = "o";
    p.OFDUrl = "ou";
    p.OFDINN = "oi";
    p.OFDServer = "os";
    p.CashierINN = "ci";
    // The chained assignment sets all four codes to 1, so that clearing them is visible.
    p.TaxSystem = p.Agent = p.WorkMode = p.WorkModeEx = 1;
    p.ReasonCode = 2;
    p.FFD = 4;
    p.OFDPort = 7777;
    p.FirstTime = p.NewFN = p.OFDEnabled = true;
    c.KKTName = "name";
    // ClearRegParams empties every text, sets every code to 255 and sets the port to 0. It leaves
    // FirstTime, NewFN and OFDEnabled as they were, and keeps KKTName.
    c.ClearRegParams();
    for (const QString *text : {&p.INN, &p.RNM, &p.User, &p.Cashier, &p.Address, &p.AutomatNumber, &p.TaxOfficeURL,
                                &p.SenderEmail, &p.PayPlace, &p.OFDName, &p.OFDUrl, &p.OFDINN, &p.OFDServer,
                                &p.CashierINN})
        EXPECT_TRUE(text->isEmpty());
    // The codes are converted to int so that fields of different types fit in one list.
    for (int code : {int(p.TaxSystem), int(p.Agent), int(p.WorkMode), int(p.WorkModeEx), p.ReasonCode, p.FFD})
        EXPECT_EQ(code, 255);
    EXPECT_EQ(p.OFDPort, 0);
    EXPECT_TRUE(p.FirstTime && p.NewFN && p.OFDEnabled);
    EXPECT_EQ(c.KKTName, QStringLiteral("name"));
}

TEST_F(ControllerRoutines, TheDriverObjectIsMadeOnceWithExchangeSuspended)
{
    TController &c = Controller();
    // No driver object exists until CreateDriver runs, and Driver() throws while there is none.
    EXPECT_EQ(c.DriverOrNull(), nullptr);
    EXPECT_THROW(c.Driver(), EError);
    ASSERT_TRUE(c.CreateDriver());
    TZelmar *first = c.DriverOrNull();
    EXPECT_TRUE(first->OFDExchangeSuspended());
    // A second CreateDriver keeps the existing object and does not make a new one.
    ASSERT_TRUE(c.CreateDriver());
    EXPECT_EQ(c.DriverOrNull(), first);
    c.FreeDriver();
    // A factory that throws, or one that returns null, makes CreateDriver return false rather than
    // let the error escape.
    c.SetDriverFactory([]() -> std::unique_ptr<TZelmar> { throw EError("no driver"); });
    EXPECT_FALSE(c.CreateDriver());
    c.SetDriverFactory([] { return std::unique_ptr<TZelmar>(); });
    EXPECT_FALSE(c.CreateDriver());
}

} // namespace
