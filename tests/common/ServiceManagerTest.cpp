// The service manager queries over a real message bus: a private dbus-daemon with a stand-in
// for systemd's manager and units, asked the way the programs ask the
// system bus; and a bus that cannot be reached.
#include "common/ServiceManager.h"
#include "tests/support/ChildProcess.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <mutex>

namespace {

// systemd's manager and its units as a stand-in on the bus: LoadUnit gives a unit's object
// (every unknown name the same "not-found" one), and the units answer Properties.Get for their
// LoadState and ActiveState.
class TFakeSystemd : public QDBusVirtualObject {
public:
    struct TUnit {
        QString Load;
        QString Active;
    };
    QMap<QString, TUnit> Units; // by unit name, set before the stand-in is on the bus

    // The bus library's thread asks it; the units go under the same lock as they are read,
    // the library's own locks being out of the thread checker's sight.
    ~TFakeSystemd() override
    {
        std::lock_guard<std::mutex> lock(FLock);
        Units.clear();
    }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &Message, const QDBusConnection &Connection) override
    {
        std::lock_guard<std::mutex> lock(FLock);
        const QString prefix = QStringLiteral("/org/freedesktop/systemd1/unit/");
        if (Message.member() == QLatin1String("LoadUnit")) {
            const QString name = Message.arguments().value(0).toString();
            const QString path = prefix + (Units.contains(name) ? QString(name).replace(u'.', u'_') : QStringLiteral("missing"));
            return Connection.send(Message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        }
        if (Message.member() == QLatin1String("Get") && Message.path().startsWith(prefix)) {
            const QString object = Message.path().mid(prefix.size());
            TUnit unit{QStringLiteral("not-found"), QStringLiteral("inactive")};
            for (auto it = Units.cbegin(); it != Units.cend(); ++it)
                if (QString(it.key()).replace(u'.', u'_') == object)
                    unit = it.value();
            const QString property = Message.arguments().value(1).toString();
            const QString value = property == QLatin1String("LoadState") ? unit.Load : unit.Active;
            return Connection.send(Message.createReply(QVariant::fromValue(QDBusVariant(value))));
        }
        return false;
    }

private:
    std::mutex FLock;
};

class ServiceManagerBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        const QString socket = FDir.filePath(QStringLiteral("bus"));
        FAddress = QStringLiteral("unix:path=") + socket;
        QString error;
        ASSERT_TRUE(FDaemon.start(QStringLiteral("/usr/bin/dbus-daemon"),
                                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--address=") + FAddress},
                                  &error))
            << error.toStdString();
        QElapsedTimer watchdog;
        watchdog.start();
        while (!QFileInfo::exists(socket) && watchdog.elapsed() < 10000)
            QThread::msleep(10);

        FSystemd.Units = {{QStringLiteral("running.service"), {QStringLiteral("loaded"), QStringLiteral("active")}},
                          {QStringLiteral("starting.service"), {QStringLiteral("loaded"), QStringLiteral("activating")}},
                          {QStringLiteral("stopped.service"), {QStringLiteral("loaded"), QStringLiteral("inactive")}},
                          {QStringLiteral("crashed.service"), {QStringLiteral("loaded"), QStringLiteral("failed")}}};
        // The stand-in answers on a thread of its own, as systemd answers from its own process.
        FSystemd.moveToThread(&FThread);
        FThread.start();
        // It is reached through a connection of its own.
        QDBusConnection server = QDBusConnection::connectToBus(FAddress, QStringLiteral("fake-systemd"));
        ASSERT_TRUE(server.isConnected()) << server.lastError().message().toStdString();
        ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.systemd1")));
        ASSERT_TRUE(server.registerVirtualObject(QStringLiteral("/org/freedesktop/systemd1"), &FSystemd,
                                                 QDBusConnection::SubPath));
    }

    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-systemd"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        FThread.quit();
        FThread.wait();
        FDaemon.terminate();
        FDaemon.waitForFinished(5000);
    }

    QDBusConnection Client() { return QDBusConnection::connectToBus(FAddress, QStringLiteral("client")); }

private:
    QTemporaryDir FDir;
    QString FAddress;
    ChildProcess FDaemon;
    QThread FThread;
    TFakeSystemd FSystemd;
};

TEST_F(ServiceManagerBus, TheUnitsStateIsTheServiceManagersCode)
{
    const QDBusConnection bus = Client();
    ASSERT_TRUE(bus.isConnected());
    const struct {
        const char *name;
        int status;
        bool installed;
    } cases[] = {
        {"running", kServiceRunning, true},       {"starting", kServiceStartPending, true},
        {"stopped", kServiceStopped, true},       {"crashed", kServiceStopped, true},
        {"running.service", kServiceRunning, true}, {"absent", kServiceStopped, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ServiceGetStatusOn(bus, QString::fromLatin1(c.name)), c.status) << c.name;
        EXPECT_EQ(ServiceInstalledOn(bus, QString::fromLatin1(c.name)), c.installed) << c.name;
    }
}

TEST(ServiceManager, ABusThatCannotBeReachedMeansStoppedAndNotInstalled)
{
    const QDBusConnection bus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nobus"));
    EXPECT_FALSE(bus.isConnected());
    EXPECT_EQ(ServiceGetStatusOn(bus, QStringLiteral("tarvgate")), kServiceStopped);
    EXPECT_FALSE(ServiceInstalledOn(bus, QStringLiteral("tarvgate")));
    QDBusConnection::disconnectFromBus(QStringLiteral("nobus"));
}

} // namespace

