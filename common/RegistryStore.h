#pragma once
// The per-user settings store of the bench. It mirrors a registry key: typed values (integer,
// string, boolean, 8-byte binary date) under a backslash-separated key path. Values live in a
// settings file in the user's XDG config folder, written atomically on Flush() and on
// destruction.
//
// Reads return no value when the name is missing or holds a value of another type, so a
// damaged file never stops a caller: it is treated like a value that was never written.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QSettings;

// The bench's own key: every page control, the main window's state and the dialogs' values.
inline constexpr const char kBenchParamsKey[] = "\\SOFTWARE\\Oskari\\Tests\\Tarvel\\A4\\Param";

class TRegistryStore {
public:
    TRegistryStore();
    ~TRegistryStore();
    TRegistryStore(const TRegistryStore &) = delete;
    TRegistryStore &operator=(const TRegistryStore &) = delete;

    // Opens a key; with CanCreate false, opening a key that does not exist fails.
    bool OpenKey(const QString &KeyPath, bool CanCreate);
    // Writes pending values and forgets the open key.
    void CloseKey();
    bool KeyExists(const QString &KeyPath) const;
    // Removes the key with all its values and subkeys.
    void DeleteKey(const QString &KeyPath);
    QString CurrentPath() const { return FKeyPath; }

    // Values of the open key.
    bool ValueExists(const QString &Name) const;
    QStringList ValueNames() const;
    void DeleteValue(const QString &Name);

    void WriteInteger(const QString &Name, int Value);
    void WriteString(const QString &Name, const QString &Value);
    void WriteBool(const QString &Name, bool Value);
    void WriteBinaryData(const QString &Name, const QByteArray &Value);
    // A date-time as 8 bytes: the day count since 1899-12-30 as a little-endian double.
    void WriteDateTime(const QString &Name, double Value);

    std::optional<int> ReadInteger(const QString &Name) const;
    std::optional<QString> ReadString(const QString &Name) const;
    std::optional<bool> ReadBool(const QString &Name) const;
    std::optional<QByteArray> ReadBinaryData(const QString &Name) const;
    std::optional<double> ReadDateTime(const QString &Name) const;

    // Writes everything to the file; false when the file could not be written.
    bool Flush();
    // The settings file.
    static QString FileName();

private:
    QString ValueKey(const QString &Name) const;

    std::unique_ptr<QSettings> FSettings;
    QString FKeyPath;  // open key, in the store's own form ("SOFTWARE/Oskari/..."), empty when none
    bool FOpen = false;
};
