#pragma once
// A model profile: what kind of register the engine plays. Kept as JSON data in
// emulator/models/<name>.json (built into the program): identity, model parameters and the
// layout of the settings tables with their factory values.

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <vector>

namespace emu {

struct FieldDef {
    int number = 0;
    QString name;
    bool isString = false; // false: integer field
    int size = 1;          // bytes of an integer field, characters of a string field
    bool ipv4 = false;     // a string field that holds a dotted IPv4 address or nothing
    qint64 min = 0;
    qint64 max = 0;
    QVariant defaultValue;
    std::vector<QVariant> rowDefaults; // factory values per row, when rows differ

    QVariant defaultFor(int row) const
    {
        return row >= 1 && row <= int(rowDefaults.size()) ? rowDefaults[size_t(row - 1)] : defaultValue;
    }
};

struct TableDef {
    int number = 0;
    QString name;
    int rows = 1;
    std::vector<FieldDef> fields;
    const FieldDef *field(int number) const;
};

struct ModelParam {
    int number = 0;
    QString name;
    QVariant value; // bool or int
};

struct Profile {
    QString name;
    QJsonObject identity; // model, description, serial, firmware, protocol ...
    std::vector<ModelParam> params;
    std::vector<TableDef> tables;
    QJsonObject raw;

    const TableDef *table(int number) const;
    const ModelParam *param(int number) const;
    QVariant id(const QString &key, const QVariant &fallback = {}) const { return identity.value(key).toVariant().isValid() ? identity.value(key).toVariant() : fallback; }

    // Loads the profile of that name: a built-in one, else "<name>.json" in the folder
    // "tarvel/models" of the per-user or system data folders (where an install puts copies of
    // the built-in profiles and a user may add models of their own). A built-in profile always
    // wins, so that an installed copy never replaces the one the program was built with.
    // False with *error on failure.
    static bool load(const QString &name, Profile *profile, QString *error);
    // The data folder's subfolder that holds model profiles.
    static QString dataFolder() { return QStringLiteral("tarvel/models"); }
    // Parses a profile from JSON text.
    static bool parse(const QByteArray &json, Profile *profile, QString *error);
    static QStringList builtInNames();
    static QString defaultName();
};

} // namespace emu
