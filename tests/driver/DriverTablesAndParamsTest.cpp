// TDriver's model parameters, capabilities and device tables against the virtual register.
#include "emulator/engine/Engine.h"
#include "tests/driver/DriverOnRegister.h"

#include <gmock/gmock.h>

namespace {

// Result code the register gives when asked for a model parameter it lacks. ReadFailuresRaise
// expects it from the thrown EDriverCheck's ResultCode.
constexpr int kBadParameter = 0x33;

// One boolean capability, made of three things: its name for failure messages, a pointer to the
// TDriver member that reads it, and the model parameter number that member must read.
struct BoolCapability {
    const char *name;
    bool (TDriver::*read)();
    int parameter;
};

// Integer counterpart of BoolCapability: a name, a member returning int, and the parameter it must
// read.
struct IntCapability {
    const char *name;
    int (TDriver::*read)();
    int parameter;
};

// #Name turns the member's name into the label printed on a failed expectation. CapEJournal and
// GetCapEJournal below both name parameter 34, so setting that one parameter sets both.
#define BOOL_CAP(Name, Parameter) {#Name, &TDriver::Name, Parameter}
// The capability family and the model parameter each member reads.
const BoolCapability kBoolCapabilities[] = {
    BOOL_CAP(CapJrnSensor, 1), BOOL_CAP(CapJrnOpticalSensor, 2), BOOL_CAP(CapJrnLeverSensor, 3),
    BOOL_CAP(CapRecSensor, 4), BOOL_CAP(CapRecOpticalSensor, 5), BOOL_CAP(CapRecLeverSensor, 6),
    BOOL_CAP(CapSlpDocumentHiSensor, 7), BOOL_CAP(CapSlpDocumentLoSensor, 8), BOOL_CAP(CapCoverSensor, 9),
    BOOL_CAP(CapEKLZOverflowSensor, 10), BOOL_CAP(CapTaxCalc, 11), BOOL_CAP(CapCashDrawerAsPresenter, 13),
    BOOL_CAP(CapCashDrawerSensor, 14), BOOL_CAP(CapPrsPaperInSensor, 15), BOOL_CAP(CapPrsPaperOutSensor, 16),
    BOOL_CAP(CapPresenter, 17), BOOL_CAP(CapPresenterCommands, 18), BOOL_CAP(CapBillAcceptor, 19),
    BOOL_CAP(CapSlip, 20), BOOL_CAP(CapNonfiscalDocument, 21), BOOL_CAP(CapJournal, 22),
    BOOL_CAP(CapTaxKeyboard, 23), BOOL_CAP(SwapLineBytes, 26), BOOL_CAP(CapCashCore, 28),
    BOOL_CAP(CapEJournal, 34), BOOL_CAP(GetCapEJournal, 34), BOOL_CAP(CapCutterPresent, 35),
    BOOL_CAP(CapTaxPasswordLock, 40), BOOL_CAP(CapInnLeadingZeros, 41), BOOL_CAP(CapRnmLeadingZeros, 42),
    BOOL_CAP(CapAltProtocol, 44), BOOL_CAP(CapWrapNonFiscalString, 45), BOOL_CAP(CapWrapWithFontNonFiscapString, 46),
    BOOL_CAP(CapWrapFiscalString, 47), BOOL_CAP(CapWrapWithFontFiscalString, 48), BOOL_CAP(CapChiefCashier, 49),
    BOOL_CAP(CapLastPrintResult, 50), BOOL_CAP(CapLoadBlockGraphics, 51), BOOL_CAP(CapErrorDescription, 52),
    BOOL_CAP(CapPrintFlagsGraphics, 54), BOOL_CAP(CapSKNO, 57), BOOL_CAP(CapFN, 71),
};
#undef BOOL_CAP

// The same pattern for integer members. GetModelID's parameter 32 is also the one
// ModelType2ByModelNumber writes.
#define INT_CAP(Name, Parameter) {#Name, &TDriver::Name, Parameter}
const IntCapability kIntCapabilities[] = {
    INT_CAP(TaxCalcField, 12), INT_CAP(Font1Width, 24), INT_CAP(Font2Width, 25), INT_CAP(FirstDrawLine, 27),
    INT_CAP(InnDigitCount, 29), INT_CAP(RnmDigitCount, 30), INT_CAP(GetModelID, 32),
    INT_CAP(DefaultTaxPassword, 36), INT_CAP(DefaultSysPassword, 37), INT_CAP(LongRnmDigitCount, 38),
    INT_CAP(LongSerialDigitCount, 39), INT_CAP(MaxCmdLength, 53), INT_CAP(MaxLineWidth, 55),
    INT_CAP(FSTableNumber, 72),
};
#undef INT_CAP

} // namespace

using DriverParams = DriverOnRegister;
using DriverTables = DriverOnRegister;

TEST_F(DriverParams, EveryBooleanCapabilityReadsItsOwnParameter)
{
    for (const BoolCapability &cap : kBoolCapabilities) {
        // Only this member's parameter is true.
        for (const BoolCapability &other : kBoolCapabilities)
            setState(QStringLiteral("param.%1").arg(other.parameter), other.parameter == cap.parameter);
        // Every listed parameter has just been written, and only this member's is true. A member
        // that read a neighbour's parameter would return false here.
        EXPECT_TRUE((drv.get()->*cap.read)()) << cap.name;
        // Clearing only this member's parameter must turn its result false. That rules out a
        // member that returns a constant true.
        setState(QStringLiteral("param.%1").arg(cap.parameter), false);
        EXPECT_FALSE((drv.get()->*cap.read)()) << cap.name;
    }
}

// Each parameter gets a value unique to it, 1000 plus its number. For example, param.12 holds
// 1012, so reading the wrong parameter gives the wrong number.
TEST_F(DriverParams, EveryIntegerCapabilityReadsItsOwnParameter)
{
    for (const IntCapability &cap : kIntCapabilities)
        setState(QStringLiteral("param.%1").arg(cap.parameter), 1000 + cap.parameter);
    for (const IntCapability &cap : kIntCapabilities) {
        EXPECT_EQ((drv.get()->*cap.read)(), 1000 + cap.parameter) << cap.name;
        // After the read, the driver's ModelParamNumber must be the member's own parameter. This
        // shows which parameter the read asked the register for.
        EXPECT_EQ(drv->ModelParamNumber(), cap.parameter) << cap.name;
    }
}

// No state is written first, so these values come from the register's own model profile.
// GetModelID is compared with the profile identity's "model" entry.
TEST_F(DriverParams, TheModelsOwnValuesComeThrough)
{
    EXPECT_TRUE(drv->CapFN());
    EXPECT_FALSE(drv->CapSKNO());
    EXPECT_EQ(drv->Font1Width(), 48);
    EXPECT_EQ(drv->MaxCmdLength(), 250);
    EXPECT_EQ(drv->GetModelID(), engine->profile().identity.value("model").toInt());
}

TEST_F(DriverParams, ReadFailuresRaise)
{
    // A parameter the model lacks ends the caller with the register's code.
    try {
        // Parameter 99 is not in the model. ReadIntParam throws instead of returning a code, and
        // ADD_FAILURE records the case where it returns normally.
        drv->ReadIntParam(99);
        ADD_FAILURE() << "no error";
    } catch (const EDriverCheck &e) {
        EXPECT_EQ(e.ResultCode(), kBadParameter);
    }
    // ReadBoolParam fails the same way for a missing parameter.
    EXPECT_THROW(drv->ReadBoolParam(99), EDriverCheck);
    // A boolean parameter is no whole number.
    EXPECT_THROW(drv->ReadIntParam(71), EConvertError);
}

// IsModelType2 decides from parameter 32. The cases put each true model beside its neighbours and
// add 254, 0 and a negative number, all expected false.
TEST_F(DriverParams, ModelType2ByModelNumber)
{
    struct Case {
        int model;
        bool type2;
    } const cases[] = {
        {16, true}, {17, false}, {15, false}, {19, true}, {22, false}, {27, true}, {30, true}, {31, false},
        {32, true}, {36, true}, {37, false}, {38, true}, {42, true}, {43, false}, {45, true}, {46, true},
        {47, false}, {48, false}, {14, false}, {254, false}, {0, false}, {-16, false},
    };
    for (const Case &c : cases) {
        // Written before each query, so every case sees only its own model number.
        setState(QStringLiteral("param.32"), c.model);
        EXPECT_EQ(drv->IsModelType2(), c.type2) << c.model;
    }
}

TEST_F(DriverTables, TablesEighteenAndNineteenMapThroughTheModelParameters)
{
    // Parameters 72 and 73 hold the tables that 18 and 19 are redirected to. Parameter 72 is also
    // the one FSTableNumber reads.
    setState(QStringLiteral("param.72"), 20);
    setState(QStringLiteral("param.73"), 21);
    struct Case {
        int table, expected;
    } const cases[] = {{18, 20}, {19, 21}, {17, 17}, {20, 20}, {1, 1}, {0, 0}};
    // Only 18 and 19 move: 18 becomes 20 through param.72, and 19 becomes 21 through param.73.
    // Tables 17, 20, 1 and 0 come back unchanged.
    for (const Case &c : cases)
        EXPECT_EQ(drv->CorrectTableNumber(c.table), c.expected) << c.table;
    // Exactly two model-parameter reads are logged, for 72 then 73. The unmapped tables read no
    // parameter.
    EXPECT_EQ(inputsOf("ReadModelParamValue", "ModelParamNumber"), QStringList({"72", "73"}));
}

TEST_F(DriverTables, ReadsGoToTheMappedTable)
{
    // Table 20 field 7 (an integer) and table 21 field 7 (a string) stand in for the FS and OFD tables.
    setState(QStringLiteral("param.72"), 20);
    setState(QStringLiteral("param.73"), 21);
    // Writes 5 into table 20, row 1, field 7. The arguments run table, row, value, field, as the
    // default-read test confirms.
    drv->WriteTableInt(20, 1, 5, 7);
    // Table 21's field holds a string, so it is written through the Table/Row/Field setters and
    // WriteTable, which returns 0 on success.
    drv->SetTableNumber(21);
    drv->SetRowNumber(1);
    drv->SetFieldNumber(7);
    drv->SetValueOfFieldString("net-17");
    ASSERT_EQ(drv->WriteTable(), 0);

    // Clears the log so the checks below see only the two reads.
    engine->clearCallLog();
    // Tables 18 and 19 are asked for, but the logged ReadTable inputs must show tables 20 and 21,
    // with row 1 and field 7 each time.
    EXPECT_EQ(drv->ReadTableInt(18, 1, 7), 5);
    EXPECT_EQ(drv->ReadTableStr(19, 1, 7), "net-17");
    EXPECT_EQ(inputsOf("ReadTable", "TableNumber"), QStringList({"20", "21"}));
    EXPECT_EQ(inputsOf("ReadTable", "RowNumber"), QStringList({"1", "1"}));
    EXPECT_EQ(inputsOf("ReadTable", "FieldNumber"), QStringList({"7", "7"}));
}

TEST_F(DriverTables, DefaultReadAndWriteKeepTheTableNumber)
{
    setState(QStringLiteral("param.72"), 20);
    // Even with param.72 set to 20, table 18 is written as 18. The log shows 18 on both the write
    // and the read, and no parameter lookup.
    drv->WriteTableInt(18, 1, 3, 5);
    // ReadTableDef takes table, row, default, field. Field 5 holds the 3 just written, so the
    // default -1 is not returned.
    EXPECT_EQ(drv->ReadTableDef(18, 1, -1, 5), 3);
    EXPECT_EQ(inputsOf("WriteTable", "TableNumber"), QStringList({"18"}));
    EXPECT_EQ(inputsOf("ReadTable", "TableNumber"), QStringList({"18"}));
    // No ReadModelParamValue call at all, so neither call looked up parameter 72.
    EXPECT_TRUE(callsOf("ReadModelParamValue").isEmpty());
}

TEST_F(DriverTables, FailedReadsAndWrites)
{
    // Only the default read falls back; the others end the caller.
    EXPECT_EQ(drv->ReadTableDef(99, 1, 77, 1), 77);
    // The failure is still recorded in ResultCode.
    EXPECT_NE(drv->ResultCode(), 0);
    // The same unreadable table through ReadTableInt throws. So do a field out of range and the
    // failing write below.
    EXPECT_THROW(drv->ReadTableInt(99, 1, 1), EDriverCheck);
    EXPECT_THROW(drv->ReadTableStr(1, 1, 999), EDriverCheck);
    EXPECT_THROW(drv->WriteTableInt(17, 1, 12, 66), EDriverCheck);
}
