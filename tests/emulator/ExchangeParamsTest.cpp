// The register's exchange parameters per interface.
#include "tests/support/VirtualRegister.h"

namespace {

// The result code every refused exchange setting returns here.
constexpr int kBadParameters = 0x33;

using ExchangeParams = VirtualRegisterTest;

} // namespace

TEST_F(ExchangeParams, EachInterfaceKeepsItsOwn)
{
    // Factory values.
    for (int port : {0, 1, 2, 3, 128}) {
        driver->SetPortNumber(port);
        ASSERT_EQ(driver->GetExchangeParam(), 0) << port;
        // Ports 0, 1, 2, 3 and 128 all start with time-out 100, rate index 6 and TCP port 7778.
        EXPECT_EQ(driver->Timeout(), 100);
        EXPECT_EQ(driver->BaudRate(), 6);
        EXPECT_EQ(driver->TCPPort(), 7778);
    }
    driver->SetPortNumber(2);
    driver->SetTimeout(250);
    driver->SetBaudRate(1);
    driver->SetTCPPort(28720);
    ASSERT_EQ(driver->SetExchangeParam(), 0);
    // lastCall records the inputs the driver sent; the TCP port reached the call as set.
    EXPECT_EQ(lastCall().inputs.value(QStringLiteral("TCPPort")).toInt(), 28720);

    driver->SetPortNumber(2);
    ASSERT_EQ(driver->GetExchangeParam(), 0);
    EXPECT_EQ(driver->Timeout(), 250);
    EXPECT_EQ(driver->BaudRate(), 1);
    EXPECT_EQ(driver->TCPPort(), 28720);
    // Port 0 still has the factory time-out after port 2 changed, so each interface keeps its own
    // values.
    driver->SetPortNumber(0);
    ASSERT_EQ(driver->GetExchangeParam(), 0);
    EXPECT_EQ(driver->Timeout(), 100);
}

TEST_F(ExchangeParams, BadValuesAreRefusedAndChangeNothing)
{
    struct Case {
        const char *name;
        int port, timeout, rate, tcpPort;
    };
    // Each case changes one value from the factory set to something refused: port 7, rate 10 or
    // -1, time-out -1, or TCP port 70000 above 65535.
    const Case cases[] = {
        {"no such interface", 7, 100, 6, 7778},
        {"rate 10", 0, 100, 10, 7778},
        {"negative rate", 0, 100, -1, 7778},
        {"negative time-out", 0, -1, 6, 7778},
        {"port above 65535", 128, 100, 6, 70000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        driver->SetPortNumber(c.port);
        driver->SetTimeout(c.timeout);
        driver->SetBaudRate(c.rate);
        driver->SetTCPPort(c.tcpPort);
        EXPECT_EQ(driver->SetExchangeParam(), kBadParameters);
    }
    // Reading the settings of port 7 is refused as well.
    driver->SetPortNumber(7);
    EXPECT_EQ(driver->GetExchangeParam(), kBadParameters);
    driver->SetPortNumber(0);
    // The time-out set before reading is overwritten by the stored 100, showing the refused writes
    // left port 0 unchanged.
    driver->SetTimeout(1000);
    ASSERT_EQ(driver->GetExchangeParam(), 0);
    EXPECT_EQ(driver->BaudRate(), 6);
    EXPECT_EQ(driver->Timeout(), 100);
}
