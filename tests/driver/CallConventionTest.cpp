// The driver's call convention end to end, against the built-in virtual register.
#include "driver/core/ResultCodes.h"
#include "driver/protocol/Frame.h"
#include "emulator/engine/Call.h"
#include "emulator/store/Store.h"
#include "tests/support/VirtualRegister.h"

#include <QThread>
#include <optional>
#include <thread>

using namespace zelmar;

using CallConvention = VirtualRegisterTest;

// A property set before the call becomes a call input, and the register's answer fields become
// properties after it.
TEST_F(CallConvention, InputsReachTheRegisterAndOutputsComeBack)
{
    driver->SetPassword(30);
    // ASSERT stops the test here, because every check below reads outputs of this call.
    ASSERT_EQ(driver->GetShortECRStatus(), 0);
    EXPECT_EQ(driver->ResultCode(), 0);
    EXPECT_EQ(driver->ResultCodeDescription(), resultCodeText(0));
    // lastCall() is what the register received, so this proves the Password property reached the
    // register.
    EXPECT_EQ(lastCall().method, QStringLiteral("GetShortECRStatus"));
    EXPECT_EQ(lastCall().inputs.value(QStringLiteral("Password")).toInt(), 30);
    EXPECT_EQ(driver->ECRMode(), 4);
    EXPECT_EQ(driver->OperatorNumber(), 30); // the system administrator's password
    EXPECT_EQ(driver->ECRModeDescription(), QStringLiteral("Закрытая смена"));
    EXPECT_TRUE(driver->ReceiptRibbonIsPresent());
    // Frames are shown as hexadecimal text: the request starts with the frame byte.
    EXPECT_TRUE(driver->ECRInput().startsWith(QStringLiteral("02 ")));
    EXPECT_TRUE(driver->ECROutput().startsWith(QStringLiteral("02 ")));
    // The hex text uses upper-case digits only.
    EXPECT_EQ(driver->ECRInput(), driver->ECRInput().toUpper());
}

TEST_F(CallConvention, AFailedCallKeepsItsFramesAndCode)
{
    driver->SetPassword(777); // no operator has it
    const int rc = driver->GetShortECRStatus();
    // The return value and ResultCode agree, and the description is the text for that same code.
    EXPECT_GT(rc, 0);
    EXPECT_EQ(driver->ResultCode(), rc);
    EXPECT_EQ(driver->ResultCodeDescription(), resultCodeText(rc));
    // Both frames are kept on failure, so the failing exchange can be inspected.
    EXPECT_FALSE(driver->ECRInput().isEmpty());
    EXPECT_FALSE(driver->ECROutput().isEmpty());
    // The outputs keep what the last successful call set.
    driver->SetPassword(30);
    ASSERT_EQ(driver->GetShortECRStatus(), 0);
    const int mode = driver->ECRMode();
    driver->SetPassword(777);
    driver->GetShortECRStatus();
    // The failed call did not overwrite ECRMode; it still holds the value from the successful
    // call.
    EXPECT_EQ(driver->ECRMode(), mode);
}

TEST_F(CallConvention, UnimplementedCommandsAreNotSupported)
{
    // A device method the register does not implement never reports success.
    std::optional<MethodId> unimplemented;
    // Finds the first device method for which the emulator has no handler; the loop stops as soon
    // as one is found.
    for (int i = 0; i < kMethodCount && !unimplemented; ++i) {
        const MethodId id = static_cast<MethodId>(i);
        if (methodInfo(id).kind == MethodKind::Device && !emu::handlerFor(id))
            unimplemented = id;
    }
    // If every device method has a handler, this part is skipped and only the name checks below
    // run.
    if (unimplemented) {
        SCOPED_TRACE(methodInfo(*unimplemented).name);
        const int rc = driver->call(*unimplemented);
        EXPECT_EQ(rc, kRegCommandNotSupported);
        EXPECT_EQ(driver->ResultCodeDescription(), resultCodeText(kRegCommandNotSupported));
    }
    // Unknown names are refused by the driver itself.
    EXPECT_EQ(driver->callMethod(QStringLiteral("NoSuchMethod")), kNotSupportedByDriver);
    EXPECT_FALSE(driver->setProperty(QStringLiteral("NoSuchProperty"), 1));
    EXPECT_FALSE(driver->property(QStringLiteral("NoSuchProperty")).isValid());
}

TEST_F(CallConvention, PropertiesByNameAndByAccessorAreOne)
{
    // The string "29" is accepted and stored as the integer 29.
    ASSERT_TRUE(driver->setProperty(QStringLiteral("Password"), QStringLiteral("29")));
    EXPECT_EQ(driver->Password(), 29); // coerced to the property's type
    driver->SetSumm1(123400);
    // The accessor and the by-name lookup read the same value.
    EXPECT_EQ(driver->property(QStringLiteral("Summ1")).toLongLong(), 123400);
    EXPECT_EQ(driver->callMethod(QStringLiteral("GetShortECRStatus")), 0);
}

TEST_F(CallConvention, DriverVersionIsAtLeastTheWizardsMinimum)
{
    const int v[4] = {driver->DriverMajorVersion(), driver->DriverMinorVersion(), driver->DriverRelease(),
                      driver->DriverBuild()};
    const int minimum[4] = {4, 13, 0, 594};
    EXPECT_FALSE(std::lexicographical_compare(v, v + 4, minimum, minimum + 4));
}

TEST_F(CallConvention, ConnectAndDisconnect)
{
    EXPECT_EQ(driver->Connect(), 0);
    EXPECT_TRUE(driver->isConnectionOpen());
    EXPECT_EQ(driver->Disconnect(), 0);
    // After Disconnect the link is closed.
    EXPECT_FALSE(driver->isConnectionOpen());
    // The next device call connects by itself.
    EXPECT_EQ(driver->GetShortECRStatus(), 0);
    EXPECT_TRUE(driver->isConnectionOpen());
}

TEST_F(CallConvention, AnUnknownConnectionTypeFailsWithADriverCode)
{
    // 42 is not a known connection type.
    driver->SetConnectionType(42);
    EXPECT_EQ(driver->GetShortECRStatus(), kConnectionTypeUnsupported);
    // The request frame is still built and kept, but there is no answer frame.
    EXPECT_FALSE(driver->ECRInput().isEmpty());
    EXPECT_TRUE(driver->ECROutput().isEmpty());
}

TEST_F(CallConvention, TwoThreadsSharingOneObjectInterleaveWholeCalls)
{
    // Each thread writes its password and calls; the call must see its own password.
    std::atomic<int> mismatches{0};
    auto worker = [&](int password) {
        for (int i = 0; i < 200; ++i) {
            // Holding the driver's mutex across setting the password, calling and reading lastCall
            // makes the three one unit. Without it, the other worker could change Password in
            // between.
            QMutexLocker lock(&driver->mutex());
            driver->SetPassword(password);
            driver->GetShortECRStatus();
            if (lastCall().inputs.value(QStringLiteral("Password")).toInt() != password)
                ++mismatches;
        }
    };
    std::thread a(worker, 30), b(worker, 29);
    // And plain property traffic on this thread at the same time.
    for (int i = 0; i < 2000; ++i)
        driver->SetSumm1(i);
    a.join();
    b.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(CallConvention, TwoObjectsOnOneStateFileSeeOneRegister)
{
    // A second driver on the same state file: a table write through one object is read back
    // through the other.
    auto other = makeDriver();
    driver->SetTableNumber(1);
    driver->SetRowNumber(1);
    driver->SetFieldNumber(1);
    driver->SetValueOfFieldInteger(7);
    ASSERT_EQ(driver->WriteTable(), 0);
    other->SetTableNumber(1);
    other->SetRowNumber(1);
    other->SetFieldNumber(1);
    ASSERT_EQ(other->ReadTable(), 0);
    EXPECT_EQ(other->ValueOfFieldInteger(), 7);
}
