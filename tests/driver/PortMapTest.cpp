// The serial port map kept in the driver's settings.
#include "common/PortMap.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// A device stand-in: any existing file will do for the map.
QString makeDevice(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.path() + u'/' + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    return path;
}

} // namespace

TEST(PortMap, NumbersAreStableAndListedOnlyWhileTheDeviceExists)
{
    QTemporaryDir dir;
    const QString a = makeDevice(dir, QStringLiteral("ttyA"));
    const QString b = makeDevice(dir, QStringLiteral("ttyB"));

    const int na = portmap::AddPort(a, QStringLiteral("Test port"));
    const int nb = portmap::AddPort(b);
    ASSERT_GE(na, portmap::kFirstPort);
    ASSERT_GE(nb, portmap::kFirstPort);
    EXPECT_NE(na, nb);
    EXPECT_EQ(portmap::AddPort(a), na); // adding again keeps the number
    EXPECT_EQ(portmap::PortForPath(a), na);
    EXPECT_EQ(portmap::PathForPort(na), a);

    // The map is in the driver's settings file, so every program sees it.
    QSettings file(portmap::DriverSettingsFileName(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("Ports/COM%1").arg(na)).toString(), a);

    bool listedA = false;
    for (const portmap::PortEntry &e : portmap::AvailablePorts()) {
        if (e.Path == a) {
            listedA = true;
            EXPECT_EQ(e.Number, na);
            EXPECT_EQ(e.FriendlyName, QStringLiteral("Test port (COM%1)").arg(na));
        }
        EXPECT_TRUE(e.FriendlyName.endsWith(QStringLiteral("(COM%1)").arg(e.Number)));
    }
    EXPECT_TRUE(listedA);

    // A device that is gone keeps its number but is not listed.
    QFile::remove(b);
    for (const portmap::PortEntry &e : portmap::AvailablePorts())
        EXPECT_NE(e.Path, b);
    EXPECT_EQ(portmap::PathForPort(nb), b);

    EXPECT_TRUE(portmap::RemovePort(b));
    EXPECT_FALSE(portmap::RemovePort(b));
    EXPECT_EQ(portmap::PortForPath(b), 0);
    EXPECT_TRUE(portmap::RemovePort(a));
}

namespace {

// A pseudo-terminal with its device node open, as a virtual register holds its line.
struct Terminal {
    Terminal()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            return;
        node = QString::fromLocal8Bit(::ptsname(master));
        slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ~Terminal()
    {
        ReleaseNode();
        if (master >= 0)
            ::close(master);
    }
    void ReleaseNode()
    {
        if (slave >= 0)
            ::close(slave);
        slave = -1;
    }
    int master = -1;
    int slave = -1;
    QString node;
};

bool Listed(const QString &Path)
{
    for (const portmap::PortEntry &e : portmap::AvailablePorts())
        if (e.Path == Path)
            return true;
    return false;
}

} // namespace

// A port that stands for a node its holder keeps open is listed only while the link leads
// there and the holder has it open; otherwise it is dropped from the map, so that a terminal
// that later gets the same node is never probed as a port.
TEST(PortMap, AHeldPortIsListedOnlyWhileItsHolderHasItsNode)
{
    enum class Change { None, LinkRemoved, NodeReleased, LinkLeadsElsewhere };
    const std::pair<const char *, Change> cases[] = {
        {"held", Change::None},
        {"link removed", Change::LinkRemoved},
        {"node released by its holder", Change::NodeReleased},
        {"link now leads to another terminal", Change::LinkLeadsElsewhere},
    };
    for (const auto &[name, change] : cases) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        Terminal line, other;
        ASSERT_GE(line.slave, 0);
        ASSERT_GE(other.slave, 0);
        const QString link = dir.path() + QStringLiteral("/ttyRegister");
        ASSERT_TRUE(QFile::link(line.node, link));
        const int number = portmap::AddPort(link, QStringLiteral("Virtual register"), line.node);
        ASSERT_GE(number, portmap::kFirstPort);
        ASSERT_TRUE(Listed(link));

        switch (change) {
        case Change::None:
            break;
        case Change::LinkRemoved:
            QFile::remove(link);
            break;
        case Change::NodeReleased:
            line.ReleaseNode(); // the node exists still, held by someone else now
            break;
        case Change::LinkLeadsElsewhere:
            QFile::remove(link);
            ASSERT_TRUE(QFile::link(other.node, link));
            break;
        }
        const bool present = change == Change::None;
        EXPECT_EQ(Listed(link), present);
        EXPECT_EQ(portmap::PortForPath(link) != 0, present) << "a stale port is dropped from the map";
        portmap::RemovePort(link);
    }
}

// A path a former holder left is taken over by the next one, under its old number.
TEST(PortMap, ANewHolderTakesOverALeftPath)
{
    QTemporaryDir dir;
    const QString link = dir.path() + QStringLiteral("/ttyRegister");
    auto first = std::make_unique<Terminal>();
    ASSERT_TRUE(QFile::link(first->node, link));
    const int number = portmap::AddPort(link, QString(), first->node);
    ASSERT_GE(number, portmap::kFirstPort);
    first->ReleaseNode();

    Terminal second;
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(second.node, link));
    EXPECT_EQ(portmap::AddPort(link, QString(), second.node), number);
    EXPECT_TRUE(Listed(link));
    portmap::RemovePort(link);
}

TEST(PortMap, OutOfRangeNumbersMapToNothing)
{
    for (int n : {-1, 0, portmap::kLastPort + 1})
        EXPECT_TRUE(portmap::PathForPort(n).isEmpty()) << n;
    EXPECT_EQ(portmap::AddPort(QString()), 0);
    EXPECT_EQ(portmap::PortForPath(QString()), 0);
}
