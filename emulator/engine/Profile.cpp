/*
 * Finds and parses model profiles. load resolves a name to a built-in resource first, then to a
 * file in the per-user or system data folders, and passes the bytes to parse. parse builds the
 * Profile in a local and assigns it only on success, so a failed parse leaves the caller's profile
 * as it was. Tables must be numbered 1, 2, 3 in order, and fields are numbered by their position
 * in the JSON. The lookups table, field and param scan linearly and return null when no number
 * matches.
 */
#include "emulator/engine/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QJsonArray>
#include <QJsonDocument>
#include <limits>

// The profiles are built into the emulator library; a static library must register them.
static void registerBuiltInProfiles()
{
    // The lambda runs once per process; the resource has to be registered before ":/models" is
    // listed or opened.
    static const bool once = [] {
        Q_INIT_RESOURCE(models);
        return true;
    }();
    (void)once;
}

namespace emu {

const FieldDef *TableDef::field(int n) const
{
    for (const FieldDef &f : fields)
        if (f.number == n)
            return &f;
    return nullptr;
}

const TableDef *Profile::table(int n) const
{
    for (const TableDef &t : tables)
        if (t.number == n)
            return &t;
    return nullptr;
}

const ModelParam *Profile::param(int n) const
{
    for (const ModelParam &p : params)
        if (p.number == n)
            return &p;
    return nullptr;
}

QString Profile::defaultName() { return QStringLiteral("tarvel-f"); }

QStringList Profile::builtInNames()
{
    registerBuiltInProfiles();
    QStringList names;
    // Only resource files ending in ".json" are listed, and chopped(5) drops that extension to
    // leave the name.
    for (const QString &file : QDir(QStringLiteral(":/models")).entryList({QStringLiteral("*.json")}))
        names << file.chopped(5);
    return names;
}

bool Profile::load(const QString &name, Profile *profile, QString *error)
{
    registerBuiltInProfiles();
    // A name, not a path: nothing outside the profile folders can be named.
    static const QRegularExpression validName(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*$"));
    // The first character must be a letter, digit or underscore and no slash is allowed, so "../x"
    // and ".hidden" are refused.
    const bool valid = validName.match(name).hasMatch();
    QString path = QStringLiteral(":/models/%1.json").arg(name);
    // The data folders are searched only when no built-in file of that name exists.
    if (valid && !QFileInfo::exists(path)) {
        const QString found = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                     dataFolder() + QStringLiteral("/%1.json").arg(name));
        if (!found.isEmpty())
            path = found;
    }
    QFile file(path);
    // An invalid name and a file that can't be opened give the same "unknown model profile" error.
    if (!valid || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("unknown model profile \"%1\"").arg(name);
        return false;
    }
    return parse(file.readAll(), profile, error);
}

bool Profile::parse(const QByteArray &json, Profile *profile, QString *error)
{
    QJsonParseError perr;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &perr);
    // Input that is not a JSON object fails with the parser's message, which may be empty for a
    // valid array.
    if (!doc.isObject()) {
        if (error)
            *error = perr.errorString();
        return false;
    }
    const QJsonObject root = doc.object();
    Profile p;
    p.raw = root;
    p.name = root.value("name").toString();
    p.identity = root.value("identity").toObject();
    for (const QJsonValue &v : root.value("modelParams").toArray()) {
        const QJsonObject o = v.toObject();
        p.params.push_back({o.value("number").toInt(), o.value("name").toString(), o.value("value").toVariant()});
    }
    int expected = 1;
    for (const QJsonValue &v : root.value("tables").toArray()) {
        const QJsonObject o = v.toObject();
        TableDef t;
        t.number = o.value("number").toInt();
        t.name = o.value("name").toString();
        t.rows = o.value("rows").toInt(1);
        // Tables numbered 1, 2, 4 fail at the third with "table 4"; the counter advances even for
        // the table that failed.
        if (t.number != expected++) {
            if (error)
                *error = QStringLiteral("table numbers must run 1, 2, 3 ... without gaps (table %1)").arg(t.number);
            return false;
        }
        int fieldNo = 1;
        for (const QJsonValue &fv : o.value("fields").toArray()) {
            const QJsonObject f = fv.toObject();
            FieldDef d;
            // A field's number comes from its position in the array; the JSON gives no number for
            // it.
            d.number = fieldNo++;
            d.name = f.value("name").toString();
            d.isString = f.value("type").toString() == QLatin1String("string");
            // Without a "size", a string field gets 64 characters and an integer field 1 byte.
            d.size = f.value("size").toInt(d.isString ? 64 : 1);
            if (d.isString) {
                d.defaultValue = f.value("default").toString();
                d.ipv4 = f.value("format").toString() == QLatin1String("ipv4");
            } else {
                d.min = static_cast<qint64>(f.value("min").toDouble(0));
                // Without a "max", the range fills the byte width: size 1 gives 255, size 2 gives
                // 65535, and size 8 or more gives the largest qint64.
                const qint64 widthMax = d.size >= 8 ? std::numeric_limits<qint64>::max() : ((qint64(1) << (8 * d.size)) - 1);
                d.max = f.contains("max") ? static_cast<qint64>(f.value("max").toDouble()) : widthMax;
                d.defaultValue = static_cast<qint64>(f.value("default").toDouble(0));
            }
            for (const QJsonValue &rv : f.value("rowDefaults").toArray())
                d.rowDefaults.push_back(d.isString ? QVariant(rv.toString()) : QVariant(static_cast<qint64>(rv.toDouble())));
            t.fields.push_back(d);
        }
        p.tables.push_back(std::move(t));
    }
    *profile = std::move(p);
    return true;
}

} // namespace emu
