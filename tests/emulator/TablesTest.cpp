// The virtual register's settings tables and their persistence.
#include "driver/core/ResultCodes.h"
#include "driver/protocol/Frame.h"
#include "emulator/engine/Profile.h"
#include "emulator/store/Store.h"
#include "tests/support/VirtualRegister.h"

using namespace zelmar;

using RegisterTables = VirtualRegisterTest;

// Walks table numbers upward from 1 until GetTableStruct fails. The first failing number therefore
// lies one past the last table, so table - 1 equals the profile's table count only when the tables
// are numbered 1..N with no gap.
TEST_F(RegisterTables, TablesRunWithoutGapsAndTheNextNumberAnswers93)
{
    int table = 1;
    for (;; ++table) {
        driver->SetTableNumber(table);
        if (driver->GetTableStruct() != 0)
            break;
        // Each table that answers must describe itself: a name, and at least one row and one
        // field.
        EXPECT_FALSE(driver->TableName().isEmpty()) << table;
        EXPECT_GE(driver->RowNumber(), 1);
        EXPECT_GE(driver->FieldNumber(), 1);
    }
    // The loop stops at any non-zero result, so this checks that the stop was the missing table
    // and not some other error.
    EXPECT_EQ(driver->ResultCode(), kRegNoSuchTableOrField);
    EXPECT_EQ(table - 1, int(engine->profile().tables.size()));
}

TEST_F(RegisterTables, EveryFieldReadsAsTextAndIntegerFieldsAsNumbers)
{
    // Goes through every field the profile defines and reads its first row, so any field the
    // protocol cannot read fails here with its table.field number.
    for (const emu::TableDef &t : engine->profile().tables) {
        for (const emu::FieldDef &f : t.fields) {
            driver->SetTableNumber(t.number);
            driver->SetRowNumber(1);
            driver->SetFieldNumber(f.number);
            ASSERT_EQ(driver->ReadTable(), 0) << t.number << "." << f.number;
            // FieldType is compared with isString, so the driver reports true for a string field
            // and false for an integer one.
            EXPECT_EQ(driver->FieldType(), f.isString);
            EXPECT_EQ(driver->FieldName(), f.name);
            if (!f.isString) {
                // For an integer field the text form must be the plain decimal of the integer
                // value.
                EXPECT_EQ(driver->ValueOfFieldString(), QString::number(driver->ValueOfFieldInteger()));
            }
        }
    }
}

// One write attempt. value is a QVariant so that integer and string cases can share one list;
// expected is the result code WriteTable must give.
struct WriteCase {
    const char *what;
    int table, row, field;
    QVariant value;
    int expected;
};

TEST_F(RegisterTables, WritesAreCheckedAgainstTheField)
{
    // Field 17.1.66 takes 5 but refuses 12 and 0, so its bounds lie strictly between those two.
    // Rows are counted from 1, and row 31 lies past the last row of table 2.
    const WriteCase cases[] = {
        {"integer in range", 17, 1, 66, 5, 0},
        {"integer above max", 17, 1, 66, 12, 0x33},
        {"integer below min", 17, 1, 66, 0, 0x33},
        {"string that fits", 18, 1, 3, QStringLiteral("0000000001012345"), 0},
        {"string too long", 18, 1, 4, QString(17, QLatin1Char('9')), 0x33},
        {"row past the last", 2, 31, 1, 1, kRegNoSuchTableOrField},
        {"row zero", 2, 0, 1, 1, kRegNoSuchTableOrField},
        {"no such field", 1, 1, 999, 1, kRegNoSuchTableOrField},
        {"no such table", 999, 1, 1, 1, kRegNoSuchTableOrField},
    };
    for (const WriteCase &c : cases) {
        driver->SetTableNumber(c.table);
        driver->SetRowNumber(c.row);
        driver->SetFieldNumber(c.field);
        // Both setters are fed from the same value, so the field's own type decides which one the
        // register reads. A string converts to 0 as an integer, and an integer to its decimal
        // text.
        driver->SetValueOfFieldInteger(c.value.toInt());
        driver->SetValueOfFieldString(c.value.toString());
        EXPECT_EQ(driver->WriteTable(), c.expected) << c.what;
    }
    // A refused write leaves the old value.
    driver->SetTableNumber(17);
    // The row stays at 1 from the last case. 17.1.66 still holds 5 from the first case because the
    // two later out-of-range writes were refused.
    driver->SetFieldNumber(66);
    ASSERT_EQ(driver->ReadTable(), 0);
    EXPECT_EQ(driver->ValueOfFieldInteger(), 5);
}

TEST_F(RegisterTables, ACellSurvivesARestart)
{
    driver->SetTableNumber(18);
    driver->SetRowNumber(1);
    driver->SetFieldNumber(7);
    driver->SetValueOfFieldString(QStringLiteral("ООО \"Ромашка\""));
    ASSERT_EQ(driver->WriteTable(), 0);
    // Close everything: the program ends.
    driver.reset();
    engine.reset();
    auto again = makeDriver();
    again->SetTableNumber(18);
    again->SetRowNumber(1);
    again->SetFieldNumber(7);
    ASSERT_EQ(again->ReadTable(), 0);
    EXPECT_EQ(again->ValueOfFieldString(), QStringLiteral("ООО \"Ромашка\""));
}

// A second engine on the same file writes cell 1.1.1 = 9 in its own committed transaction. The
// test driver's engine must then read that value rather than any copy it holds itself.
TEST_F(RegisterTables, TwoEnginesOnOneFileShareTheState)
{
    // As two processes would: separate engines, one SQLite file.
    emu::Engine second(stateFile, QString());
    ASSERT_TRUE(second.isOpen());
    ASSERT_TRUE(second.transact([](emu::Store &s) { s.setCell(1, 1, 1, 9); }));
    driver->SetTableNumber(1);
    driver->SetRowNumber(1);
    driver->SetFieldNumber(1);
    ASSERT_EQ(driver->ReadTable(), 0);
    EXPECT_EQ(driver->ValueOfFieldInteger(), 9);
}

TEST_F(RegisterTables, OperatorsHaveTheirOwnPasswords)
{
    // Passwords 1 to 30 are accepted, and each maps to the operator of the same number. Password
    // 31 is refused with 0x4F, and its operatorNumber is never checked.
    struct { int password; int result; int operatorNumber; } cases[] = {{30, 0, 30}, {29, 0, 29}, {1, 0, 1}, {31, 0x4F, -1}};
    for (const auto &c : cases) {
        driver->SetPassword(c.password);
        EXPECT_EQ(driver->GetECRStatus(), c.result) << c.password;
        if (c.result == 0) {
            EXPECT_EQ(driver->OperatorNumber(), c.operatorNumber);
        }
    }
}

TEST_F(RegisterTables, ModelParametersAnswerByNumberAndByIndex)
{
    // Every number the tools read answers, with the model's value.
    for (int number : {1, 11, 12, 24, 27, 28, 29, 30, 32, 35, 36, 37, 40, 41, 42, 50, 51, 53, 55, 57, 71, 72, 73, 75}) {
        driver->SetModelParamNumber(number);
        EXPECT_EQ(driver->ReadModelParamValue(), 0) << number;
    }
    // Parameter 72 must hold the model's value 18, and an unknown number such as 9999 must give a
    // non-zero result.
    driver->SetModelParamNumber(72);
    ASSERT_EQ(driver->ReadModelParamValue(), 0);
    EXPECT_EQ(driver->ModelParamValue().toInt(), 18);
    driver->SetModelParamNumber(9999);
    EXPECT_NE(driver->ReadModelParamValue(), 0);

    // ModelParamCount is taken after GetDeviceMetrics. Index count - 1 is the last valid one, and
    // index count is one past the end.
    ASSERT_EQ(driver->GetDeviceMetrics(), 0);
    const int count = driver->ModelParamCount();
    ASSERT_GT(count, 0);
    driver->SetModelParamIndex(count - 1);
    ASSERT_EQ(driver->ReadModelParam(), 0);
    EXPECT_FALSE(driver->ModelParamDescription().isEmpty());
    driver->SetModelParamIndex(count);
    EXPECT_NE(driver->ReadModelParam(), 0);
}

TEST_F(RegisterTables, IdentityOfTheModel)
{
    ASSERT_EQ(driver->GetDeviceMetrics(), 0);
    EXPECT_FALSE(driver->UDescription().isEmpty());
    driver->SetPassword(30);
    ASSERT_EQ(driver->ReadSerialNumber(), 0);
    EXPECT_FALSE(driver->SerialNumber().isEmpty());
    ASSERT_EQ(driver->GetECRStatus(), 0);
    // The firmware date is after 24.10.2018, which the wizard requires.
    EXPECT_GT(driver->ECRSoftDate(), 43397.0);
}

TEST(RegisterFrames, BytesThatAreNotAFrameGetAFormatError)
{
    QTemporaryDir dir;
    emu::Engine engine(dir.path() + "/r.sqlite", QString());
    ASSERT_TRUE(engine.isOpen());
    // Four inputs that are not valid frames: empty, a single byte, plain text, and a short byte
    // run. handleFrame is called directly on the engine, with no driver or transport in between.
    for (const QByteArray &junk : {QByteArray(), QByteArray("\x02"), QByteArray("hello"),
                                   QByteArray("\x02\x05\x00\x01\x02", 5)}) {
        const QByteArray answer = engine.handleFrame(junk, emu::Port::Rs232);
        QByteArray body;
        qsizetype consumed;
        // Even for junk, the answer must decode as one complete frame with at least three body
        // bytes. The third byte is the result code, and it must be 1.
        ASSERT_EQ(zelmar::protocol::decodeFrame(answer, &body, &consumed), zelmar::protocol::FrameStatus::Complete);
        ASSERT_GE(body.size(), 3);
        EXPECT_EQ(uint8_t(body[2]), 1);
    }
}
