// The serial port map kept in the driver's settings.
#include "common/PortMap.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

TEST(PortMap, OutOfRangeNumbersMapToNothing)
{
    for (int n : {-1, 0, portmap::kLastPort + 1})
        EXPECT_TRUE(portmap::PathForPort(n).isEmpty()) << n;
    EXPECT_EQ(portmap::AddPort(QString()), 0);
    EXPECT_EQ(portmap::PortForPath(QString()), 0);
}
