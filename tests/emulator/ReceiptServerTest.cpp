// register-emulator's busy fault for receipts, over loopback TCP: scripted from its command line.
#include "driver/core/TZelmar.h"
#include "driver/transports/Transport.h"
#include "emulator/engine/Engine.h"
#include "emulator/engine/FiscalStorage.h"
#include "tests/support/EmulatorProcess.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(EmulatorProgram, ReceiptCommandsAnswerBusyAsTheFaultOptionsSay)
{
    QTemporaryDir dir;
    EmulatorProcess::Options o;
    o.tcp = true;
    o.stateFile = dir.path() + QStringLiteral("/register.sqlite");
    // The options make the first two receipt commands answer busy, and after that every third one.
    o.extraArguments = {QStringLiteral("--busy-receipts"), QStringLiteral("2"), QStringLiteral("--busy-every"), QStringLiteral("3")};
    {
        // The block releases this engine once the storage is registered, before the emulator
        // process opens the same file.
        const auto engine = emu::Engine::shared(o.stateFile);
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { emu::fn::makeRegistered(s, engine->profile()); }));
    }
    EmulatorProcess emulator(o);
    QString error;
    ASSERT_TRUE(emulator.start(&error)) << error.toStdString();

    TZelmar d;
    d.SetConnectionType(zelmar::kConnectionTcp);
    d.SetIPAddress(QStringLiteral("127.0.0.1"));
    d.SetUseIPAddress(true);
    d.SetTCPPort(emulator.tcpPort());
    d.SetTimeout(5000);
    d.SetPassword(1);
    d.SetPrice(10000);
    d.SetQuantity(1);
    d.SetDepartment(1);

    // Two busy answers first, then every third receipt command is busy once; status queries
    // are never busy.
    std::vector<int> results;
    for (int i = 0; i < 8; ++i) {
        results.push_back(d.Sale());
        // A status query after each sale must succeed, which shows that status commands are never
        // answered busy.
        ASSERT_EQ(d.GetShortECRStatus(), 0);
    }
    // Result 80 is the busy answer: commands 1, 2, 5 and 8 are busy, each once.
    EXPECT_EQ(results, (std::vector<int>{80, 80, 0, 0, 80, 0, 0, 80}));
    ASSERT_EQ(d.CheckSubTotal(), 0);
    // Only the four sales that answered 0 reached the receipt: 4 × 10000.
    EXPECT_EQ(d.Summ1(), 4 * 10000) << "the busy answers sold nothing";
    ASSERT_EQ(d.CheckSubTotal(), 0);

    d.SetSumm1(40000);
    d.SetTaxType(0);
    // Counting both subtotal calls as receipt commands, this close is the third after the last
    // busy answer, so it is refused with code 50; the retry then succeeds.
    EXPECT_EQ(d.FNCloseCheckEx(), 50) << "the third again: busy, with the storage's code";
    EXPECT_EQ(d.FNCloseCheckEx(), 0);
    d.Disconnect();
}

} // namespace
