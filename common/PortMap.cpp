#include "common/PortMap.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <memory>

namespace portmap {
namespace {

const QString kGroup = QStringLiteral("Ports");
const QString kDescriptions = QStringLiteral("Descriptions");
// For a port that stands for a device node a process holds open (a virtual register's
// pseudo-terminal): that process and the node.
const QString kHolders = QStringLiteral("Holders");
const QString kNodes = QStringLiteral("Nodes");

QString KeyOf(int Number) { return QStringLiteral("COM%1").arg(Number); }

std::unique_ptr<QSettings> OpenSettings()
{
    auto settings = std::make_unique<QSettings>(DriverSettingsFileName(), QSettings::IniFormat);
    settings->sync(); // take in what other processes wrote since this process last read the file
    return settings;
}

// The map as it is in the settings: number -> path.
QMap<int, QString> ReadMap(QSettings &Settings)
{
    QMap<int, QString> map;
    Settings.beginGroup(kGroup);
    for (int n = kFirstPort; n <= kLastPort; ++n) {
        const QString path = Settings.value(KeyOf(n)).toString();
        if (!path.isEmpty())
            map.insert(n, path);
    }
    Settings.endGroup();
    return map;
}

QString Canonical(const QString &Path)
{
    const QString canonical = QFileInfo(Path).canonicalFilePath();
    return canonical.isEmpty() ? Path : canonical;
}

int FindPath(const QMap<int, QString> &Map, const QString &Path)
{
    for (auto it = Map.cbegin(); it != Map.cend(); ++it)
        if (it.value() == Path)
            return it.key();
    const QString canonical = QFileInfo(Path).canonicalFilePath();
    if (canonical.isEmpty())
        return 0;
    for (auto it = Map.cbegin(); it != Map.cend(); ++it)
        if (QFileInfo(it.value()).canonicalFilePath() == canonical)
            return it.key();
    return 0;
}

// The number a new path should get: /dev/ttySk prefers k + 1, everything else the lowest free.
int ChooseNumber(const QMap<int, QString> &Map, const QString &Path)
{
    static const QRegularExpression legacy(QStringLiteral("^/dev/ttyS(\\d+)$"));
    const QRegularExpressionMatch m = legacy.match(Path);
    if (m.hasMatch()) {
        bool ok = false;
        const int preferred = m.captured(1).toInt(&ok) + 1;
        if (ok && preferred >= kFirstPort && preferred <= kLastPort && !Map.contains(preferred))
            return preferred;
    }
    for (int n = kFirstPort; n <= kLastPort; ++n)
        if (!Map.contains(n))
            return n;
    return 0;
}

// Serializes changes of the map between processes.
class MapLock {
public:
    MapLock() : FLock(DriverSettingsFileName() + QStringLiteral(".ports.lock"))
    {
        QDir().mkpath(QFileInfo(DriverSettingsFileName()).absolutePath());
        FLock.setStaleLockTime(10000);
        FLock.lock();
    }

private:
    QLockFile FLock;
};

// Adds each of Paths that is not mapped yet, all under one lock; legacy ports go first so that
// they can take their preferred numbers.
void AddAll(QStringList Paths, const QString &Description)
{
    std::stable_sort(Paths.begin(), Paths.end(), [](const QString &a, const QString &b) {
        return a.startsWith(QLatin1String("/dev/ttyS")) && !b.startsWith(QLatin1String("/dev/ttyS"));
    });
    MapLock lock;
    auto settings = OpenSettings();
    QMap<int, QString> map = ReadMap(*settings);
    bool changed = false;
    for (const QString &path : Paths) {
        if (path.isEmpty() || FindPath(map, path) != 0)
            continue;
        const int number = ChooseNumber(map, path);
        if (number == 0)
            break;
        map.insert(number, path);
        settings->beginGroup(kGroup);
        settings->setValue(KeyOf(number), path);
        if (!Description.isEmpty())
            settings->setValue(kDescriptions + u'/' + KeyOf(number), Description);
        else
            settings->remove(kDescriptions + u'/' + KeyOf(number));
        settings->endGroup();
        changed = true;
    }
    if (changed)
        settings->sync();
}

// True when the process has the device node open.
bool ProcessHoldsNode(qint64 Pid, const QString &Node)
{
    if (Pid <= 0 || Node.isEmpty())
        return false;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(Pid));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == Node)
            return true;
    return false;
}

// A port registered with its holder is there only while its path leads to the node its holder
// registered and the holder still has that node open. A holder that ended without removing its
// port (killed) leaves a path that may now lead to a node of some other program.
bool HeldPortIsStale(QSettings &Settings, int Number, const QString &Path)
{
    const QString node = Settings.value(kGroup + u'/' + kNodes + u'/' + KeyOf(Number)).toString();
    if (node.isEmpty())
        return false; // not a held port
    const qint64 holder = Settings.value(kGroup + u'/' + kHolders + u'/' + KeyOf(Number)).toLongLong();
    return Canonical(Path) != node || !ProcessHoldsNode(holder, node);
}

void RemoveKeys(QSettings &Settings, int Number)
{
    Settings.beginGroup(kGroup);
    for (const QString &key : {KeyOf(Number), kDescriptions + u'/' + KeyOf(Number), kHolders + u'/' + KeyOf(Number),
                               kNodes + u'/' + KeyOf(Number)})
        Settings.remove(key);
    Settings.endGroup();
}

// Drops the held ports that went stale, unless another process changed them meanwhile.
void DropStalePorts(const QMap<int, QString> &Stale)
{
    if (Stale.isEmpty())
        return;
    MapLock lock;
    auto settings = OpenSettings();
    const QMap<int, QString> map = ReadMap(*settings);
    for (auto it = Stale.cbegin(); it != Stale.cend(); ++it)
        if (map.value(it.key()) == it.value() && HeldPortIsStale(*settings, it.key(), it.value()))
            RemoveKeys(*settings, it.key());
    settings->sync();
}

bool IsSystemSerialPath(const QString &Path)
{
    static const QRegularExpression re(QStringLiteral("^/dev/tty(S|USB|ACM)\\d+$"));
    return re.match(Path).hasMatch();
}

// The serial ports the system reports, by device path.
QMap<QString, QSerialPortInfo> SystemPorts()
{
    QMap<QString, QSerialPortInfo> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        if (IsSystemSerialPath(info.systemLocation()))
            ports.insert(info.systemLocation(), info);
    return ports;
}

void RegisterSystemPorts(const QMap<QString, QSerialPortInfo> &Ports)
{
    if (!Ports.isEmpty())
        AddAll(Ports.keys(), QString());
}

} // namespace

QString DriverSettingsFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Brannock/Zelmar.conf");
}

QString PathForPort(int Number)
{
    if (Number < kFirstPort || Number > kLastPort)
        return {};
    QString path = ReadMap(*OpenSettings()).value(Number);
    if (path.isEmpty()) {
        // A port never listed yet may be a system port that has no number so far.
        RegisterSystemPorts(SystemPorts());
        path = ReadMap(*OpenSettings()).value(Number);
    }
    return path;
}

int PortForPath(const QString &Path)
{
    if (Path.isEmpty())
        return 0;
    return FindPath(ReadMap(*OpenSettings()), Path);
}

int AddPort(const QString &Path, const QString &Description, const QString &HeldNode)
{
    if (Path.isEmpty())
        return 0;
    // System ports first, so that a new path does not take a legacy port's own number.
    RegisterSystemPorts(SystemPorts());
    AddAll({Path}, Description);
    const int number = PortForPath(Path);
    if (number == 0 || HeldNode.isEmpty())
        return number;
    // The path may have been mapped by an earlier holder: it is this process's now.
    MapLock lock;
    auto settings = OpenSettings();
    settings->beginGroup(kGroup);
    settings->setValue(kHolders + u'/' + KeyOf(number), QCoreApplication::applicationPid());
    settings->setValue(kNodes + u'/' + KeyOf(number), Canonical(HeldNode));
    if (!Description.isEmpty())
        settings->setValue(kDescriptions + u'/' + KeyOf(number), Description);
    settings->endGroup();
    settings->sync();
    return number;
}

bool RemovePort(const QString &Path)
{
    MapLock lock;
    auto settings = OpenSettings();
    const int number = FindPath(ReadMap(*settings), Path);
    if (number == 0)
        return false;
    RemoveKeys(*settings, number);
    settings->sync();
    return true;
}

QList<PortEntry> AvailablePorts()
{
    const QMap<QString, QSerialPortInfo> system = SystemPorts();
    RegisterSystemPorts(system);
    auto settings = OpenSettings();
    const QMap<int, QString> map = ReadMap(*settings);
    QList<PortEntry> entries;
    QMap<int, QString> stale;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (HeldPortIsStale(*settings, it.key(), it.value())) {
            stale.insert(it.key(), it.value());
            continue;
        }
        if (!QFileInfo::exists(it.value()))
            continue;
        PortEntry entry;
        entry.Number = it.key();
        entry.Path = it.value();
        QString description = settings->value(kGroup + u'/' + kDescriptions + u'/' + KeyOf(it.key())).toString();
        const auto info = system.constFind(Canonical(it.value()));
        if (info != system.cend()) {
            if (description.isEmpty())
                description = info->description();
            if (info->hasVendorIdentifier() && info->hasProductIdentifier())
                entry.HardwareId = QStringLiteral("USB\\VID_%1&PID_%2")
                                       .arg(info->vendorIdentifier(), 4, 16, QLatin1Char('0'))
                                       .arg(info->productIdentifier(), 4, 16, QLatin1Char('0'))
                                       .toUpper();
        }
        if (description.isEmpty())
            description = QFileInfo(it.value()).fileName();
        entry.FriendlyName = QStringLiteral("%1 (%2)").arg(description, KeyOf(it.key()));
        entries.append(entry);
    }
    DropStalePorts(stale);
    return entries;
}

} // namespace portmap
