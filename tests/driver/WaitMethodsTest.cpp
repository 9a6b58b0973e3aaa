// WaitForPrinting, WaitForCheckClose and ShowProperties off the user-interface thread, against
// the built-in register.
#include "driver/core/ResultCodes.h"
#include "emulator/engine/StatusState.h"
#include "emulator/store/Store.h"
#include "tests/support/VirtualRegister.h"

#include <QElapsedTimer>
#include <QThread>
#include <thread>

using namespace zelmar;

namespace {

class WaitMethods : public VirtualRegisterTest {
protected:
    void setMode(int mode, int advancedMode)
    {
        ASSERT_TRUE(engine->transact([&](emu::Store &s) {
            s.setValue(emu::key::ecrMode, mode);
            s.setValue(emu::key::ecrAdvancedMode, advancedMode);
        }));
    }
};

} // namespace

TEST_F(WaitMethods, WaitForPrintingEndsWithThePrintersState)
{
    struct Case {
        int advancedMode;
        int expected;
    };
    const Case cases[] = {
        {0, kOk},                                 // idle, paper present
        {1, kRegNoReceiptPaper},                  // paper ran out
        {2, kRegNoReceiptPaper},
        {3, kRegWaitingPrintContinueAfterPaper},  // waits for the continue command
        {4, kTimeout},                            // still printing when the wait is over
        {5, kTimeout},
    };
    driver->SetConnectionTimeout(150);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.advancedMode);
        setMode(emu::kModeShiftClosed, c.advancedMode);
        EXPECT_EQ(driver->WaitForPrinting(), c.expected);
        EXPECT_EQ(driver->ResultCode(), c.expected);
        EXPECT_EQ(driver->ResultCodeDescription(), resultCodeText(c.expected));
    }
}

TEST_F(WaitMethods, WaitForPrintingSeesThePrinterFinish)
{
    setMode(emu::kModeShiftClosed, 5);
    engine->clearCallLog();
    driver->SetConnectionTimeout(60000);
    int rc = -1000;
    std::thread waiter([&] { rc = driver->WaitForPrinting(); });
    // Once the wait has seen the printer busy, the printer finishes.
    QElapsedTimer watchdog;
    watchdog.start();
    while (engine->callLog().isEmpty() && watchdog.elapsed() < 30000)
        QThread::msleep(5);
    setMode(emu::kModeShiftClosed, 0);
    waiter.join();
    EXPECT_EQ(rc, kOk);
    EXPECT_GE(engine->callLog().size(), 2);
}

TEST_F(WaitMethods, WaitForCheckCloseWaitsWhileAReceiptIsOpen)
{
    driver->SetConnectionTimeout(150);
    setMode(emu::kModeShiftOpen, 0);
    EXPECT_EQ(driver->WaitForCheckClose(), kOk);
    setMode(emu::kModeDocumentOpen, 0);
    EXPECT_EQ(driver->WaitForCheckClose(), kTimeout);
    // A failing status query ends the wait with its own code.
    driver->SetPassword(777);
    EXPECT_GT(driver->WaitForCheckClose(), 0);
}

TEST_F(WaitMethods, ShowPropertiesNeedsTheUserInterfaceThread)
{
    int rc = 0;
    std::thread worker([&] { rc = driver->ShowProperties(); });
    worker.join();
    EXPECT_EQ(rc, kNoUserInterface);
    EXPECT_EQ(driver->ResultCodeDescription(), resultCodeText(kNoUserInterface));
}
