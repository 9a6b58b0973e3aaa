#pragma once
// Whether a system service is installed and running, asked of the service manager: systemd,
// over the system's message bus. The states are the service manager's codes the programs use:
// 1 stopped, 2 starting, 3 stopping, 4 running. A bus that cannot be reached, a unit that does
// not exist and a query that fails all count as stopped.

#include <QString>

class QDBusConnection;

constexpr int kServiceStopped = 1;
constexpr int kServiceStartPending = 2;
constexpr int kServiceStopPending = 3;
constexpr int kServiceRunning = 4;

// The state of the service (a unit name; ".service" is added to a name without a suffix).
int ServiceGetStatus(const QString &Name);
// True when the service manager knows the service.
bool ServiceInstalled(const QString &Name);
// True when ServiceGetStatus gives 4.
bool ServiceRunning(const QString &Name);

// The same questions on a bus of the caller's choice.
int ServiceGetStatusOn(const QDBusConnection &Bus, const QString &Name);
bool ServiceInstalledOn(const QDBusConnection &Bus, const QString &Name);
// A unit's active state ("active", "inactive", ...) as the service manager's code.
int ServiceStateOfActiveState(const QString &ActiveState);
