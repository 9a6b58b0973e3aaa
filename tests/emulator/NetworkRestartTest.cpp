// The register's network link: what its tables say it is, the steps of its start after a
// restart, the range checks of its WiFi cells, and register-emulator coming back after a restart
// on the address and port its tables name.
#include "emulator/engine/NetworkLink.h"
#include "emulator/engine/Tables.h"
#include "emulator/store/Store.h"
#include "tests/support/EmulatorProcess.h"
#include "tests/support/VirtualRegister.h"

#include <QTcpServer>
#include <QUdpSocket>

namespace {

// Fixture on the in-process register. Each helper does its store access inside engine->transact,
// and every cell it touches is in row 1.
class NetworkLinkTest : public VirtualRegisterTest {
protected:
    void Write(int table, int field, const QVariant &value)
    {
        int rc = -1;
        // rc starts at -1, so a transaction that never runs the lambda fails the check just as a
        // nonzero result code does. An ASSERT inside a void helper ends only this helper, not the
        // test.
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { rc = emu::writeCell(s, engine->profile(), table, 1, field, value); }));
        ASSERT_EQ(rc, 0) << table << "." << field;
    }
    QVariant Read(int table, int field)
    {
        QVariant v;
        // The result of transact is not checked, and v stays an invalid QVariant unless the lambda
        // runs.
        engine->transact([&](emu::Store &s) { v = emu::readCell(s, engine->profile(), table, 1, field); });
        return v;
    }
    // Writes four consecutive fields of table 16 starting at first, one octet each, so octets must
    // hold at least four entries. For example, first 3 with {127, 0, 0, 2} sets 16.3 to 127, 16.4
    // to 0, 16.5 to 0 and 16.6 to 2.
    void WriteOctets(int first, const QList<int> &octets)
    {
        for (int i = 0; i < 4; ++i)
            Write(16, first + i, octets[i]);
    }
};

TEST_F(NetworkLinkTest, TheTablesNameTheLinkAndARestartObtainsTheDhcpAddress)
{
    // Each case fixes the three flags written to the tables, and what readNetworkLink and the two
    // start steps must then report.
    struct Case {
        const char *name;
        bool wifi, rndis, dhcp;
        emu::NetInterface interface;
        QString address;      // what the tables give as the static address
        QString afterStart;   // the address the tables report once the link is up on 127.0.0.3
        bool dhcpStateWaits;  // the DHCP state reads "no address" between the two steps
    };
    const Case cases[] = {
        {"ethernet, static", false, false, false, emu::NetInterface::Ethernet, "127.0.0.2", "127.0.0.2", false},
        {"ethernet, dhcp", false, false, true, emu::NetInterface::Ethernet, "127.0.0.2", "127.0.0.3", true},
        {"rndis", false, true, false, emu::NetInterface::Rndis, "127.0.0.2", "127.0.0.2", false},
        {"wifi, static", true, false, false, emu::NetInterface::WiFi, "127.0.0.5", "127.0.0.5", false},
        {"wifi, dhcp", true, false, true, emu::NetInterface::WiFi, "127.0.0.5", "127.0.0.3", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every iteration rewrites each cell the link reads, so nothing carries over from the
        // previous case. 21.4 becomes the port, 21.6 and 21.9 select WiFi and RNDIS, 16.1 is 1 for
        // a static Ethernet address and 22.1 is the same for WiFi, 16.3 to 16.6 hold the Ethernet
        // octets and 22.2 the WiFi address.
        Write(21, 4, 7001);
        Write(21, 6, c.wifi ? 1 : 0);
        Write(21, 9, c.rndis ? 1 : 0);
        Write(16, 1, c.dhcp ? 0 : 1);
        // The DHCP state starts as obtained, so the check after beginNetworkStart shows whether
        // the first step cleared it. Only the Ethernet DHCP case expects 0 there.
        Write(16, 2, emu::kDhcpAddressObtained);
        WriteOctets(3, {127, 0, 0, 2});
        Write(22, 1, c.dhcp ? 0 : 1);
        Write(22, 2, QStringLiteral("127.0.0.5"));

        emu::NetworkLink link;
        engine->transact([&](emu::Store &s) { link = emu::readNetworkLink(s, engine->profile()); });
        EXPECT_EQ(link.interface, c.interface);
        EXPECT_EQ(link.dhcp, c.dhcp);
        EXPECT_EQ(link.staticAddress, c.address);
        EXPECT_EQ(link.port, 7001);

        engine->transact([&](emu::Store &s) { emu::beginNetworkStart(s, engine->profile()); });
        EXPECT_EQ(Read(16, 2).toInt(), c.dhcpStateWaits ? 0 : emu::kDhcpAddressObtained);
        engine->transact([&](emu::Store &s) { emu::finishNetworkStart(s, engine->profile(), QStringLiteral("127.0.0.3")); });
        EXPECT_EQ(Read(16, 2).toInt(), emu::kDhcpAddressObtained);
        engine->transact([&](emu::Store &s) { link = emu::readNetworkLink(s, engine->profile()); });
        EXPECT_EQ(link.staticAddress, c.afterStart);
    }
}

// Every text is written to each of fields 2 to 5 of table 22, so all four cells share one rule:
// four dotted decimal parts of 0 to 255, or an empty string. A trailing space, an empty part, a
// letter or a fifth part is refused.
TEST_F(NetworkLinkTest, WiFiAddressCellsTakeADottedAddressOrNothing)
{
    struct Case {
        QString text;
        int result;
    };
    const Case cases[] = {
        {QStringLiteral("192.168.0.50"), 0},  {QStringLiteral(""), 0},
        {QStringLiteral("0.0.0.0"), 0},       {QStringLiteral("300.1.1.1"), emu::kResultBadParameters},
        {QStringLiteral("1.2.3"), emu::kResultBadParameters},
        {QStringLiteral("1.2.3.4.5"), emu::kResultBadParameters},
        {QStringLiteral("a.b.c.d"), emu::kResultBadParameters},
        {QStringLiteral("1..2.3"), emu::kResultBadParameters},
        {QStringLiteral("1.2.3.4 "), emu::kResultBadParameters},
    };
    for (int field = 2; field <= 5; ++field)
        for (const Case &c : cases) {
            int rc = -1;
            engine->transact([&](emu::Store &s) { rc = emu::writeCell(s, engine->profile(), 22, 1, field, c.text); });
            EXPECT_EQ(rc, c.result) << "22." << field << " '" << c.text.toStdString() << "'";
        }
    // The octet cells and the port keep their ranges.
    int rc = -1;
    // 256 is one past the largest octet. 0 and 65536 lie on either side of the 16-bit port range,
    // and both are refused for 21.4.
    engine->transact([&](emu::Store &s) { rc = emu::writeCell(s, engine->profile(), 16, 1, 3, 256); });
    EXPECT_EQ(rc, emu::kResultBadParameters);
    engine->transact([&](emu::Store &s) { rc = emu::writeCell(s, engine->profile(), 21, 1, 4, 0); });
    EXPECT_EQ(rc, emu::kResultBadParameters);
    engine->transact([&](emu::Store &s) { rc = emu::writeCell(s, engine->profile(), 21, 1, 4, 65536); });
    EXPECT_EQ(rc, emu::kResultBadParameters);
}

// A port of Address that nothing listens on (taken from the system, then let go).
quint16 freePortOn(const QString &address)
{
    // Port 0 lets the system choose. The server closes when probe goes out of scope, so the port
    // is free again on return. The result is 0 when nothing can listen on the address.
    QTcpServer probe;
    if (!probe.listen(QHostAddress(address), 0))
        return 0;
    return probe.serverPort();
}

// A driver object on the register at Address:Port over TCP; true when it answers.
bool answersAt(const QString &address, quint16 port)
{
    // A fresh driver object per call, so the fixture's own connection is untouched. GetECRStatus
    // returning 0 counts as an answer, and Disconnect runs on both outcomes before the result is
    // returned.
    TZelmar d;
    d.SetConnectionType(6);
    d.SetProtocolType(0);
    d.SetComputerName(address);
    d.SetUseIPAddress(false);
    d.SetTCPPort(port);
    d.SetTCPConnectionTimeout(2000);
    const bool ok = d.GetECRStatus() == 0;
    d.Disconnect();
    return ok;
}

// Runs register-emulator as a separate process and drives it over TCP through Driver, which Start
// points at the emulator's loopback port. Restart drops that connection before the process
// restarts.
class RestartingEmulator : public ::testing::Test {
protected:
    // A register served over TCP on loopback, whose network tables are then set through it.
    void Start(QStringList extra = {})
    {
        EmulatorProcess::Options o;
        o.tcp = true;
        // The restart-time option with 50 always comes first, and the caller's extra arguments
        // follow it.
        o.extraArguments = QStringList{QStringLiteral("--restart-time"), QStringLiteral("50")} + extra;
        Emulator = std::make_unique<EmulatorProcess>(o);
        QString error;
        ASSERT_TRUE(Emulator->start(&error)) << error.toStdString();
        Driver.SetConnectionType(6);
        Driver.SetComputerName(QStringLiteral("127.0.0.1"));
        Driver.SetUseIPAddress(false);
        Driver.SetTCPPort(Emulator->tcpPort());
    }
    void Write(int table, int field, int value)
    {
        Driver.SetTableNumber(table);
        Driver.SetRowNumber(1);
        Driver.SetFieldNumber(field);
        Driver.SetValueOfFieldInteger(value);
        ASSERT_EQ(Driver.WriteTable(), 0) << table << "." << field << " " << Driver.ResultCodeDescription().toStdString();
    }
    // Reads one row 1 cell through its own connection at the given address and port, since after a
    // restart Driver may still point at the old one. A failed read is reported, but the value is
    // still returned.
    int ReadAt(const QString &address, quint16 port, int table, int field)
    {
        TZelmar d;
        d.SetConnectionType(6);
        d.SetComputerName(address);
        d.SetUseIPAddress(false);
        d.SetTCPPort(port);
        d.SetTableNumber(table);
        d.SetRowNumber(1);
        d.SetFieldNumber(field);
        EXPECT_EQ(d.ReadTable(), 0) << d.ResultCodeDescription().toStdString();
        d.Disconnect();
        return d.ValueOfFieldInteger();
    }
    // Restarts the register and waits until it is back.
    void Restart(int count)
    {
        // Driver is disconnected first, so it holds no connection to the old address across the
        // restart.
        Driver.Disconnect();
        ASSERT_TRUE(Emulator->restart());
        ASSERT_TRUE(Emulator->waitForLine(QStringLiteral("restarted"), count)) << Emulator->output().toStdString();
    }

    std::unique_ptr<EmulatorProcess> Emulator;
    TZelmar Driver;
};

TEST_F(RestartingEmulator, AStaticAddressOfThisComputerIsWhereTheRegisterComesBack)
{
    Start();
    const quint16 oldPort = Emulator->tcpPort();
    const quint16 port = freePortOn(QStringLiteral("127.0.0.2"));
    ASSERT_NE(port, 0);
    Write(16, 1, 1);
    for (int i = 0; i < 4; ++i)
        Write(16, 3 + i, QList<int>{127, 0, 0, 2}[i]);
    Write(21, 4, port);
    // Table writes take effect only at a restart, so the old address and port must still answer
    // here.
    EXPECT_TRUE(answersAt(QStringLiteral("127.0.0.1"), oldPort)) << "nothing changes before the restart";
    Restart(1);
    EXPECT_EQ(Emulator->tcpAddress(), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(Emulator->tcpPort(), port);
    EXPECT_TRUE(answersAt(QStringLiteral("127.0.0.2"), port));
    EXPECT_FALSE(answersAt(QStringLiteral("127.0.0.1"), oldPort)) << "the register left its old address";
}

TEST_F(RestartingEmulator, ADhcpLinkObtainsTheDhcpAddressAndReportsIt)
{
    Start({QStringLiteral("--dhcp-address"), QStringLiteral("127.0.0.3")});
    const quint16 port = freePortOn(QStringLiteral("127.0.0.3"));
    ASSERT_NE(port, 0);
    Write(16, 1, 0);
    Write(21, 4, port);
    Restart(1);
    EXPECT_EQ(Emulator->tcpAddress(), QStringLiteral("127.0.0.3"));
    // After the restart the DHCP state reads 10, and the octet cells 16.3 and 16.6 hold the first
    // and last parts of 127.0.0.3.
    EXPECT_EQ(ReadAt(QStringLiteral("127.0.0.3"), port, 16, 2), 10);
    EXPECT_EQ(ReadAt(QStringLiteral("127.0.0.3"), port, 16, 3), 127);
    EXPECT_EQ(ReadAt(QStringLiteral("127.0.0.3"), port, 16, 6), 3);
}

TEST_F(RestartingEmulator, AnAddressThisComputerLacksKeepsTheRegisterWhereItWas)
{
    Start();
    const quint16 oldPort = Emulator->tcpPort();
    Write(16, 1, 1);
    // 192.0.2.0/24 is kept for documentation; no computer has it. Nothing is sent there.
    for (int i = 0; i < 4; ++i)
        Write(16, 3 + i, QList<int>{192, 0, 2, 7}[i]);
    Write(21, 4, oldPort);
    Restart(1);
    EXPECT_EQ(Emulator->tcpAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(answersAt(QStringLiteral("127.0.0.1"), oldPort));
    // The process is stopped before its errors are read, so all of its error output is present.
    Emulator->stop();
    EXPECT_TRUE(Emulator->errors().contains(QStringLiteral("192.0.2.7 is not on this computer"))) << Emulator->errors().toStdString();
}

TEST_F(RestartingEmulator, AnnouncementsFollowTheRegisterToItsNewAddress)
{
    QUdpSocket listener;
    // Port 0 on localhost lets the system choose, and the listener's port is then passed as
    // --announce-port.
    ASSERT_TRUE(listener.bind(QHostAddress::LocalHost, 0));
    Start({QStringLiteral("--announce"), QStringLiteral("--announce-port"), QString::number(listener.localPort())});
    const quint16 port = freePortOn(QStringLiteral("127.0.0.2"));
    Write(16, 1, 1);
    for (int i = 0; i < 4; ++i)
        Write(16, 3 + i, QList<int>{127, 0, 0, 2}[i]);
    Write(21, 4, port);
    Restart(1);
    const QByteArray wanted = QStringLiteral("IP=127.0.0.2; port=%1").arg(port).toLatin1();
    bool heard = false;
    // Up to 100 waits of 100 ms each. Every pending datagram is read, and any one that contains
    // the wanted text is enough, so announcements still naming the old address do not fail the
    // test.
    for (int i = 0; i < 100 && !heard; ++i) {
        listener.waitForReadyRead(100);
        while (listener.hasPendingDatagrams()) {
            QByteArray datagram(int(listener.pendingDatagramSize()), '\0');
            listener.readDatagram(datagram.data(), datagram.size());
            heard = heard || datagram.contains(wanted);
        }
    }
    EXPECT_TRUE(heard) << wanted.toStdString();
}

} // namespace
