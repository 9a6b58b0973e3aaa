/*
 * Answers service questions by calling systemd's manager over D-Bus. UnitPath asks LoadUnit for
 * the unit's object path, Known reads its LoadState, and the status reads ActiveState and maps it
 * to the service codes. Every call blocks for at most three seconds. Any failed or empty reply
 * yields an empty text, which ends up as the stopped code.
 */
#include "common/ServiceManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

const QString kSystemd = QStringLiteral("org.freedesktop.systemd1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/systemd1");
const QString kManager = QStringLiteral("org.freedesktop.systemd1.Manager");
const QString kUnit = QStringLiteral("org.freedesktop.systemd1.Unit");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int kCallTimeoutMs = 3000;

// A name containing any dot is taken as a full unit name: "foo" becomes "foo.service", while
// "foo.timer" stays as it is.
QString UnitName(const QString &Name) { return Name.contains(QLatin1Char('.')) ? Name : Name + QStringLiteral(".service"); }

// The unit's object, loaded for the question when systemd had not loaded it; empty on failure.
QString UnitPath(const QDBusConnection &Bus, const QString &Name)
{
    // A disconnected bus gives an empty path without a call. Known stops on an empty path, so
    // UnitProperty is only reached with a path obtained here.
    if (!Bus.isConnected())
        return {};
    QDBusMessage call = QDBusMessage::createMethodCall(kSystemd, kManagerPath, kManager, QStringLiteral("LoadUnit"));
    call << UnitName(Name);
    const QDBusMessage reply = Bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
}

// A text property of the unit; empty on failure.
QString UnitProperty(const QDBusConnection &Bus, const QString &Path, const QString &Property)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kSystemd, Path, kProperties, QStringLiteral("Get"));
    call << kUnit << Property;
    const QDBusMessage reply = Bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // The Get reply holds a D-Bus variant, so the QDBusVariant is unwrapped before toString.
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toString();
}

bool Known(const QDBusConnection &Bus, const QString &Path)
{
    if (Path.isEmpty())
        return false;
    const QString state = UnitProperty(Bus, Path, QStringLiteral("LoadState"));
    // Only "not-found" and a failed query count as not installed; states such as "masked" or
    // "error" count as installed.
    return !state.isEmpty() && state != QStringLiteral("not-found");
}

} // namespace

int ServiceStateOfActiveState(const QString &ActiveState)
{
    static const struct {
        const char *state;
        int code;
    } kStates[] = {
        {"active", kServiceRunning},         {"reloading", kServiceRunning},  {"activating", kServiceStartPending},
        {"deactivating", kServiceStopPending}, {"inactive", kServiceStopped}, {"failed", kServiceStopped},
    };
    for (const auto &s : kStates)
        if (ActiveState == QLatin1String(s.state))
            return s.code;
    // Any other state, or an empty one after a failed property query, counts as stopped.
    return kServiceStopped;
}

int ServiceGetStatusOn(const QDBusConnection &Bus, const QString &Name)
{
    const QString path = UnitPath(Bus, Name);
    if (!Known(Bus, path))
        return kServiceStopped;
    // Three blocking calls run in turn (LoadUnit, LoadState, ActiveState), so a slow bus can hold
    // the caller for up to about nine seconds.
    return ServiceStateOfActiveState(UnitProperty(Bus, path, QStringLiteral("ActiveState")));
}

bool ServiceInstalledOn(const QDBusConnection &Bus, const QString &Name) { return Known(Bus, UnitPath(Bus, Name)); }

int ServiceGetStatus(const QString &Name) { return ServiceGetStatusOn(QDBusConnection::systemBus(), Name); }

bool ServiceInstalled(const QString &Name) { return ServiceInstalledOn(QDBusConnection::systemBus(), Name); }

bool ServiceRunning(const QString &Name) { return ServiceGetStatus(Name) == kServiceRunning; }
