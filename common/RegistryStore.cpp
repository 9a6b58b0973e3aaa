/*
 * Maps registry-style key access onto one QSettings object in the native format for the user
 * scope. OpenKey turns a backslash path into a slash-separated group and remembers it, and every
 * value call joins that group with the escaped value name. Writes and deletes do nothing until a
 * key is open. Binary values are stored as QByteArray and told apart from text values on read, so
 * each Read call gives no value when the stored type does not match. sync runs on CloseKey,
 * DeleteKey, Flush and destruction.
 */
#include "common/RegistryStore.h"

#include <QSettings>
#include <QtEndian>

namespace {

constexpr const char kOrganization[] = "Oskari";
constexpr const char kApplication[] = "Tarvelbench";

// "\SOFTWARE\Oskari\..." -> "SOFTWARE/Oskari/...": the settings file's group path.
QString GroupPath(const QString &KeyPath)
{
    // Empty pieces are skipped, so leading, doubled and trailing backslashes vanish: "\A\\B\"
    // becomes "A/B".
    QStringList parts = KeyPath.split(u'\\', Qt::SkipEmptyParts);
    for (QString &part : parts)
        part.replace(u'/', u'_');
    return parts.join(u'/');
}

// Value names may hold any character; the settings file reserves the separators.
QString EscapeName(const QString &Name)
{
    QString escaped;
    escaped.reserve(Name.size());
    for (QChar c : Name) {
        // '%' is escaped too, so a literal "%2F" in a name is stored as "%252F" and is not read
        // back as a slash.
        if (c == u'%')
            escaped += QStringLiteral("%25");
        else if (c == u'/')
            escaped += QStringLiteral("%2F");
        else if (c == u'\\')
            escaped += QStringLiteral("%5C");
        else
            escaped += c;
    }
    return escaped;
}

QString UnescapeName(const QString &Key)
{
    QString name = Key;
    name.replace(QStringLiteral("%2F"), QStringLiteral("/"));
    name.replace(QStringLiteral("%5C"), QStringLiteral("\\"));
    // "%25" is replaced last. Doing it first would turn "%252F" into "%2F" and then into "/".
    name.replace(QStringLiteral("%25"), QStringLiteral("%"));
    return name;
}

bool HasContent(QSettings &Settings, const QString &Group)
{
    Settings.beginGroup(Group);
    // A key counts as existing only when it holds a value or a subgroup, so an empty group cannot
    // be told from a missing one.
    const bool any = !Settings.childKeys().isEmpty() || !Settings.childGroups().isEmpty();
    Settings.endGroup();
    return any;
}

} // namespace

TRegistryStore::TRegistryStore()
    : FSettings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QString::fromLatin1(kOrganization), QString::fromLatin1(kApplication)))
{
}

// Pending writes reach the file even when the caller never calls Flush or CloseKey.
TRegistryStore::~TRegistryStore() { FSettings->sync(); }

QString TRegistryStore::FileName()
{
    // A temporary QSettings with the same scope and names gives the path without needing an
    // instance.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(kOrganization),
                     QString::fromLatin1(kApplication))
        .fileName();
}

bool TRegistryStore::OpenKey(const QString &KeyPath, bool CanCreate)
{
    const QString group = GroupPath(KeyPath);
    // With CanCreate nothing is written here; the group appears in the file only once a value is
    // written under it.
    if (!CanCreate && !HasContent(*FSettings, group))
        return false;
    FKeyPath = group;
    FOpen = true;
    return true;
}

void TRegistryStore::CloseKey()
{
    FSettings->sync();
    FKeyPath.clear();
    FOpen = false;
}

bool TRegistryStore::KeyExists(const QString &KeyPath) const { return HasContent(*FSettings, GroupPath(KeyPath)); }

void TRegistryStore::DeleteKey(const QString &KeyPath)
{
    FSettings->remove(GroupPath(KeyPath));
    FSettings->sync();
}

QString TRegistryStore::ValueKey(const QString &Name) const
{
    const QString name = EscapeName(Name);
    // An empty key path, as after OpenKey("\"), puts values at the file's top level.
    return FKeyPath.isEmpty() ? name : FKeyPath + u'/' + name;
}

bool TRegistryStore::ValueExists(const QString &Name) const { return FOpen && FSettings->contains(ValueKey(Name)); }

QStringList TRegistryStore::ValueNames() const
{
    QStringList names;
    if (!FOpen)
        return names;
    FSettings->beginGroup(FKeyPath);
    for (const QString &key : FSettings->childKeys())
        names << UnescapeName(key);
    FSettings->endGroup();
    return names;
}

void TRegistryStore::DeleteValue(const QString &Name)
{
    if (FOpen)
        FSettings->remove(ValueKey(Name));
}

void TRegistryStore::WriteInteger(const QString &Name, int Value)
{
    if (FOpen)
        FSettings->setValue(ValueKey(Name), Value);
}

void TRegistryStore::WriteString(const QString &Name, const QString &Value)
{
    if (FOpen)
        FSettings->setValue(ValueKey(Name), Value);
}

void TRegistryStore::WriteBool(const QString &Name, bool Value)
{
    if (FOpen)
        FSettings->setValue(ValueKey(Name), Value);
}

void TRegistryStore::WriteBinaryData(const QString &Name, const QByteArray &Value)
{
    if (FOpen)
        FSettings->setValue(ValueKey(Name), Value);
}

void TRegistryStore::WriteDateTime(const QString &Name, double Value)
{
    QByteArray bytes(static_cast<int>(sizeof(double)), '\0');
    qToLittleEndian(Value, bytes.data());
    WriteBinaryData(Name, bytes);
}

std::optional<int> TRegistryStore::ReadInteger(const QString &Name) const
{
    if (!ValueExists(Name))
        return std::nullopt;
    const QVariant value = FSettings->value(ValueKey(Name));
    // A binary value is never read as an integer, even when its bytes spell digits.
    if (value.typeId() == QMetaType::QByteArray)
        return std::nullopt;
    bool ok = false;
    // Going through text accepts both stored ints and strings such as "42"; "4.2" or an empty text
    // gives no value.
    const int result = value.toString().toInt(&ok);
    return ok ? std::optional<int>(result) : std::nullopt;
}

std::optional<QString> TRegistryStore::ReadString(const QString &Name) const
{
    if (!ValueExists(Name))
        return std::nullopt;
    const QVariant value = FSettings->value(ValueKey(Name));
    if (value.typeId() == QMetaType::QByteArray)
        return std::nullopt;
    return value.toString();
}

std::optional<bool> TRegistryStore::ReadBool(const QString &Name) const
{
    if (!ValueExists(Name))
        return std::nullopt;
    // Only "true", "false", "1" and "0" are recognised; other text such as "yes" gives no value.
    const QString text = FSettings->value(ValueKey(Name)).toString();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

std::optional<QByteArray> TRegistryStore::ReadBinaryData(const QString &Name) const
{
    if (!ValueExists(Name))
        return std::nullopt;
    const QVariant value = FSettings->value(ValueKey(Name));
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

std::optional<double> TRegistryStore::ReadDateTime(const QString &Name) const
{
    const std::optional<QByteArray> bytes = ReadBinaryData(Name);
    // Only exactly 8 bytes count; a shorter or longer binary value is treated as never written.
    if (!bytes || bytes->size() != static_cast<int>(sizeof(double)))
        return std::nullopt;
    return qFromLittleEndian<double>(bytes->constData());
}

bool TRegistryStore::Flush()
{
    FSettings->sync();
    // sync writes the file, and status tells whether reading or writing it hit an access or format
    // error.
    return FSettings->status() == QSettings::NoError;
}
