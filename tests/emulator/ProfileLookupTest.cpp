// Model profiles beyond the built-in ones: a profile a user (or an install) puts in the data
// folders is found by its name; a built-in profile is never replaced by a copy; a name can
// never reach outside the profile folders.
#include "emulator/engine/Profile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The built-in default profile with another description, as JSON.
QByteArray VariantOfDefault(const QString &description)
{
    QFile builtIn(QStringLiteral(":/models/%1.json").arg(emu::Profile::defaultName()));
    emu::Profile p;
    EXPECT_TRUE(emu::Profile::load(emu::Profile::defaultName(), &p, nullptr)); // registers the resources
    EXPECT_TRUE(builtIn.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(builtIn.readAll()).object();
    QJsonObject identity = root.value(QStringLiteral("identity")).toObject();
    identity.insert(QStringLiteral("description"), description);
    root.insert(QStringLiteral("identity"), identity);
    return QJsonDocument(root).toJson();
}

void WriteUserProfile(const QString &name, const QByteArray &json)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
        + emu::Profile::dataFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile f(folder + QLatin1Char('/') + name + QStringLiteral(".json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(json);
}

TEST(ProfileLookup, FindsProfilesInTheDataFoldersButNeverReplacesABuiltInOne)
{
    WriteUserProfile(QStringLiteral("tarvel-custom"), VariantOfDefault(QStringLiteral("Своя модель")));
    WriteUserProfile(emu::Profile::defaultName(), VariantOfDefault(QStringLiteral("Подмена")));
    WriteUserProfile(QStringLiteral("broken"), "{ not json");

    struct Case {
        QString name;
        bool loads;
        const char *description;
    };
    const Case cases[] = {
        {QStringLiteral("tarvel-custom"), true, "Своя модель"},
        {emu::Profile::defaultName(), true, "ТАРВЕЛ-Ф"},
        {QStringLiteral("broken"), false, ""},
        {QStringLiteral("missing"), false, ""},
        {QStringLiteral("../models/tarvel-custom"), false, ""},
        {QStringLiteral("tarvel/models/tarvel-custom"), false, ""},
        {QStringLiteral(".hidden"), false, ""},
        {QString(), false, ""},
    };
    for (const Case &c : cases) {
        emu::Profile p;
        QString error;
        EXPECT_EQ(emu::Profile::load(c.name, &p, &error), c.loads) << c.name.toStdString() << ": " << error.toStdString();
        if (c.loads)
            EXPECT_EQ(p.id(QStringLiteral("description")).toString().toStdString(), c.description) << c.name.toStdString();
        else
            EXPECT_FALSE(error.isEmpty()) << c.name.toStdString();
    }
}

} // namespace
