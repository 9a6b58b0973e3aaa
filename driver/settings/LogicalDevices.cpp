/*
 * Keeps numbered logical devices as LDn subgroups of the LogicalDevices group in the driver
 * settings, plus an Active key naming one of them. Reads open the file afresh and take no lock.
 * Each change first takes a lock file beside the settings, then reads, writes and syncs, undoing
 * its change when the sync fails. Device numbers come from the group names themselves, so a number
 * exists exactly when its group does.
 */
#include "driver/settings/LogicalDevices.h"

#include "common/PortMap.h"
#include "driver/settings/DriverSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace zelmar::logical_devices {
namespace {

const QString kGroup = QStringLiteral("LogicalDevices");
const QString kActive = QStringLiteral("Active");

QString groupOf(int number) { return QStringLiteral("LD%1").arg(number); }

// Serializes changes between the programs of the user.
class StoreLock {
public:
    // The settings folder is created first so the lock file can be made there; lock() waits until
    // it gets the lock, and a lock older than 10 seconds counts as stale.
    StoreLock() : m_lock(portmap::DriverSettingsFileName() + QStringLiteral(".ld.lock"))
    {
        QDir().mkpath(QFileInfo(portmap::DriverSettingsFileName()).absolutePath());
        m_lock.setStaleLockTime(10000);
        m_lock.lock();
    }

private:
    QLockFile m_lock;
};

LogicalDevice read(QSettings &s, int number)
{
    s.beginGroup(groupOf(number));
    LogicalDevice d;
    d.number = number;
    d.name = s.value(QStringLiteral("Name")).toString();
    // Missing keys fall back to the LogicalDevice defaults.
    d.comNumber = s.value(QStringLiteral("ComNumber"), d.comNumber).toInt();
    d.baudRate = s.value(QStringLiteral("BaudRate"), d.baudRate).toInt();
    d.computerName = s.value(QStringLiteral("ComputerName")).toString();
    d.timeout = s.value(QStringLiteral("Timeout"), d.timeout).toInt();
    s.endGroup();
    return d;
}

void write(QSettings &s, const LogicalDevice &d)
{
    s.beginGroup(groupOf(d.number));
    s.setValue(QStringLiteral("Name"), d.name);
    s.setValue(QStringLiteral("ComNumber"), d.comNumber);
    s.setValue(QStringLiteral("BaudRate"), d.baudRate);
    s.setValue(QStringLiteral("ComputerName"), d.computerName);
    s.setValue(QStringLiteral("Timeout"), d.timeout);
    s.endGroup();
}

QList<int> numbers(QSettings &s)
{
    // Only groups named LD plus digits with a positive number count, so LD0 and LDx are skipped.
    static const QRegularExpression re(QStringLiteral("^LD(\\d+)$"));
    QList<int> out;
    for (const QString &g : s.childGroups()) {
        const auto m = re.match(g);
        bool ok = false;
        const int n = m.hasMatch() ? m.captured(1).toInt(&ok) : 0;
        if (ok && n > 0)
            out.append(n);
    }
    // Sorted, so add can take the highest number from last().
    std::sort(out.begin(), out.end());
    return out;
}

// Writes the changes out; false when the store could not be written. The settings keep a
// change they could not write and write it with the next change of the store (of any program
// object), so a failed change is undone by Undo before it is reported.
bool commit(QSettings &s, const std::function<void()> &Undo)
{
    s.sync();
    if (s.status() == QSettings::NoError)
        return true;
    Undo();
    return false;
}

} // namespace

QList<LogicalDevice> all()
{
    auto s = openDriverSettings();
    s->beginGroup(kGroup);
    QList<LogicalDevice> out;
    for (int n : numbers(*s))
        out.append(read(*s, n));
    return out;
}

std::optional<LogicalDevice> find(int number)
{
    auto s = openDriverSettings();
    s->beginGroup(kGroup);
    if (!numbers(*s).contains(number))
        return std::nullopt;
    return read(*s, number);
}

int add(const LogicalDevice &device)
{
    StoreLock lock;
    auto s = openDriverSettings();
    s->beginGroup(kGroup);
    const QList<int> taken = numbers(*s);
    LogicalDevice d = device;
    // The number passed in is ignored; the new one is one past the highest in use, gaps are never
    // reused, so with 1 and 3 taken the device gets 4. Numbers are positive, so 0 can mean
    // failure.
    d.number = taken.isEmpty() ? 1 : taken.last() + 1;
    write(*s, d);
    const bool written = commit(*s, [&] { s->remove(groupOf(d.number)); });
    s->endGroup();
    return written ? d.number : 0;
}

Change update(const LogicalDevice &device)
{
    StoreLock lock;
    auto s = openDriverSettings();
    s->beginGroup(kGroup);
    if (!numbers(*s).contains(device.number))
        return Change::NotFound;
    // The old values are read before being overwritten so the undo can restore them.
    const LogicalDevice old = read(*s, device.number);
    write(*s, device);
    const bool written = commit(*s, [&] { write(*s, old); });
    s->endGroup();
    return written ? Change::Done : Change::WriteFailed;
}

Change remove(int number)
{
    StoreLock lock;
    auto s = openDriverSettings();
    s->beginGroup(kGroup);
    if (!numbers(*s).contains(number))
        return Change::NotFound;
    const LogicalDevice old = read(*s, number);
    const QVariant oldActive = s->value(kActive);
    s->remove(groupOf(number));
    // Removing the active device clears Active too; the undo restores Active only if it had been
    // set.
    if (oldActive.toInt() == number)
        s->remove(kActive);
    const bool written = commit(*s, [&] {
        write(*s, old);
        if (oldActive.isValid())
            s->setValue(kActive, oldActive);
    });
    s->endGroup();
    return written ? Change::Done : Change::WriteFailed;
}

int active()
{
    auto s = openDriverSettings();
    // Read by its full key without entering the group; 0 when nothing is active.
    return s->value(kGroup + u'/' + kActive, 0).toInt();
}

bool setActive(int number)
{
    StoreLock lock;
    auto s = openDriverSettings();
    const QString key = kGroup + u'/' + kActive;
    // An invalid old value means the key was absent, so the undo removes the key instead of
    // writing a value back.
    const QVariant old = s->value(key);
    s->setValue(key, number);
    return commit(*s, [&] {
        if (old.isValid())
            s->setValue(key, old);
        else
            s->remove(key);
    });
}

} // namespace zelmar::logical_devices
