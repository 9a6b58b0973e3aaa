// The service manager queries over a real message bus: a private dbus-daemon with a stand-in
// for systemd's manager and units (on a thread of its own), asked the way the programs ask the
// system bus; and a bus that cannot be reached.
#include "common/ServiceManager.h"
#include "tests/support/ChildProcess.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <tuple>

namespace {

class TFakeUnit : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Unit")
    Q_PROPERTY(QString LoadState READ LoadState)
    Q_PROPERTY(QString ActiveState READ ActiveState)
public:
    TFakeUnit(const QString &Load, const QString &Active) : FLoad(Load), FActive(Active) {}
    QString LoadState() const { return FLoad; }
    QString ActiveState() const { return FActive; }

private:
    QString FLoad;
    QString FActive;
};

class TFakeManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")
public:
    QMap<QString, QString> Paths; // unit name -> object path; others are "not-found"

public slots:
    QDBusObjectPath LoadUnit(const QString &Name)
    {
        return QDBusObjectPath(Paths.value(Name, QStringLiteral("/org/freedesktop/systemd1/unit/missing")));
    }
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

        // The stand-in answers on a thread of its own, as systemd answers from its own process.
        FThread.start();
        FManager.moveToThread(&FThread);
        for (const auto &[name, load, active] : std::initializer_list<std::tuple<const char *, const char *, const char *>>{
                 {"running.service", "loaded", "active"},
                 {"starting.service", "loaded", "activating"},
                 {"stopped.service", "loaded", "inactive"},
                 {"crashed.service", "loaded", "failed"}}) {
            const QString path = QStringLiteral("/org/freedesktop/systemd1/unit/") + QString::fromLatin1(name).section(u'.', 0, 0);
            auto unit = std::make_unique<TFakeUnit>(QString::fromLatin1(load), QString::fromLatin1(active));
            unit->moveToThread(&FThread);
            FManager.Paths.insert(QString::fromLatin1(name), path);
            FUnits.push_back({path, std::move(unit)});
        }
        FMissing = std::make_unique<TFakeUnit>(QStringLiteral("not-found"), QStringLiteral("inactive"));
        FMissing->moveToThread(&FThread);

        QDBusConnection server = QDBusConnection::connectToBus(FAddress, QStringLiteral("fake-systemd"));
        ASSERT_TRUE(server.isConnected()) << server.lastError().message().toStdString();
        ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.systemd1")));
        ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/systemd1"), &FManager, QDBusConnection::ExportAllSlots));
        for (const auto &[path, unit] : FUnits)
            ASSERT_TRUE(server.registerObject(path, unit.get(), QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/systemd1/unit/missing"), FMissing.get(),
                                          QDBusConnection::ExportAllProperties));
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
    TFakeManager FManager;
    std::vector<std::pair<QString, std::unique_ptr<TFakeUnit>>> FUnits;
    std::unique_ptr<TFakeUnit> FMissing;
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

#include "ServiceManagerTest.moc"
