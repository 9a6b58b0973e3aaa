// Serial ports of another computer: the driver against ser2net on loopback, sharing the
// pseudo-terminals of virtual registers. A port goes to one user at a time; the administrator
// releases ports held by others.
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "driver/transports/PrintServer.h"
#include "driver/transports/Transport.h"
#include "tests/support/PortServerProcess.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <memory>

namespace {

using namespace zelmar;

class PrintServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        ASSERT_TRUE(printserver::setBasePort(server.basePort()));
    }

    // A driver object of another user of the server's ports.
    static std::unique_ptr<TZelmar> User(int comNumber)
    {
        auto d = std::make_unique<TZelmar>();
        d->SetConnectionType(kConnectionRemoteSerial1);
        d->SetComputerName(QStringLiteral("127.0.0.1"));
        d->SetComNumber(comNumber);
        return d;
    }

    // The port server lets a port go when its user's connection ends, a moment later: LockPort
    // is asked again until it succeeds (a generous watchdog, not a timing condition).
    static int LockSoon(TZelmar &d)
    {
        QElapsedTimer timer;
        timer.start();
        int rc = d.LockPort();
        while (rc == kPortBusy && timer.elapsed() < 20000) {
            QThread::msleep(50);
            rc = d.LockPort();
        }
        return rc;
    }

    PortServerProcess server{2};
};

TEST_F(PrintServer, APortGoesToOneUserAtATime)
{
    auto a = User(1);
    auto b = User(1);
    auto c = User(2);
    ASSERT_EQ(a->LockPort(), kOk);
    EXPECT_EQ(a->LockPort(), kOk); // the holder asking again
    EXPECT_EQ(b->LockPort(), kPortBusy);
    EXPECT_EQ(b->ResultCodeDescription(), resultCodeText(kPortBusy));
    EXPECT_EQ(c->LockPort(), kOk); // another port of the server is free

    ASSERT_EQ(a->UnlockPort(), kOk);
    EXPECT_EQ(LockSoon(*b), kOk);
    EXPECT_EQ(a->LockPort(), kPortBusy);
    b.reset(); // an object that goes lets its port go
    EXPECT_EQ(LockSoon(*a), kOk);
}

TEST_F(PrintServer, TheAdministratorReleasesPortsHeldByOthers)
{
    auto holder = User(1);
    auto other = User(2);
    ASSERT_EQ(holder->LockPort(), kOk);
    ASSERT_EQ(other->LockPort(), kOk);

    auto admin = User(1);
    ASSERT_EQ(admin->ServerConnect(), kOk);
    ASSERT_EQ(admin->AdminUnlockPort(), kOk);
    EXPECT_EQ(LockSoon(*admin), kOk);
    EXPECT_EQ(admin->AdminUnlockPort(), kOk); // its own session too

    ASSERT_EQ(admin->AdminUnlockPorts(), kOk);
    EXPECT_EQ(admin->AdminUnlockPorts(), kOk); // nobody holds any: nothing to do
    auto late = User(2);
    EXPECT_EQ(LockSoon(*late), kOk);
}

TEST_F(PrintServer, ErrorsSayWhyTheServerOrPortWasNotReached)
{
    struct Case {
        const char *name;
        const char *host;
        int comNumber;
        int basePortShift; // added to the server's base port
        MethodId method;
        int rc;
    } const cases[] = {
        {"no computer named", "", 1, 0, MethodId::ServerConnect, kHostNotFound},
        {"no server on that port", "127.0.0.1", 1, 40, MethodId::ServerConnect, kConnectionRefused},
        {"a port the server does not share", "127.0.0.1", 9, 0, MethodId::AdminUnlockPort, kPortUnavailable},
        {"a port number out of range", "127.0.0.1", 0, 0, MethodId::LockPort, kBadParameter},
        {"a port the server does not listen on", "127.0.0.1", 9, 0, MethodId::LockPort, kConnectionRefused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(printserver::setBasePort(server.basePort() + c.basePortShift));
        auto d = User(c.comNumber);
        d->SetComputerName(QString::fromLatin1(c.host));
        EXPECT_EQ(d->call(c.method), c.rc);
    }
}

} // namespace
