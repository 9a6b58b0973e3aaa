// The catalogue check: every text the sources mark for translation has its English in the
// catalogue of its domain, one unit never gives two different Russian texts the same English,
// and (where a domain asks for it) no Russian text is left unmarked. The fragments of a domain
// never translate one text two ways (joined, the first would win unseen).
#include "tests/locale/SourceTexts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QSet>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Which sources belong to which catalogue. A text marked with N_ belongs to the domain of its
// folder; the translating function names its domain itself and must match the folder.
struct DomainRule {
    const char *domain;
    QStringList folders;
    QStringList translators; // the functions that look a text up in this domain
    bool everyTextMarked;    // every Russian literal is marked: translatable or FIXED_
};

const std::vector<DomainRule> &DomainRules()
{
    static const std::vector<DomainRule> rules = {
        {"Zelmar", {QStringLiteral("driver"), QStringLiteral("common")}, {QStringLiteral("DriverRes")}, true},
        {"Tarvelbench", {QStringLiteral("testbench")}, {QStringLiteral("GetRes")}, true},
        {"tarvgate", {QStringLiteral("wizard")}, {QStringLiteral("GetWizardRes"), QStringLiteral("FormatWizardRes"), QStringLiteral("RegRes")}, false},
    };
    return rules;
}

const QString kTranslatable = QStringLiteral("N_");
const QString kFixed = QStringLiteral("FIXED_");

QStringList MarkerNames()
{
    QStringList names = {kTranslatable, kFixed};
    for (const DomainRule &r : DomainRules())
        names << r.translators;
    return names;
}

struct FoundText {
    QString file; // relative to the source root
    int line;
    QByteArray text;
    QStringList markers;
    QString where() const { return file + QLatin1Char(':') + QString::number(line); }
    bool translatable() const { return !markers.isEmpty() && !markers.contains(kFixed); }
};

// Every literal of every source of a domain.
struct DomainTexts {
    const DomainRule *rule;
    std::vector<FoundText> texts;
    QHash<QByteArray, QByteArray> english;
    QString catalogueError;
};

QString SourceRoot() { return QStringLiteral(TARVEL_SOURCE_DIR); }

QString EnglishCatalogue(const char *domain)
{
    return QStringLiteral(TARVEL_CATALOGUE_BUILD_DIR "/en/LC_MESSAGES/%1.mo").arg(QString::fromLatin1(domain));
}

const std::vector<DomainTexts> &AllDomains()
{
    static const std::vector<DomainTexts> all = [] {
        std::vector<DomainTexts> result;
        const QStringList markers = MarkerNames();
        for (const DomainRule &rule : DomainRules()) {
            DomainTexts d{&rule, {}, {}, {}};
            for (const QString &folder : rule.folders) {
                QDirIterator it(SourceRoot() + QLatin1Char('/') + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.inc")},
                                QDir::Files, QDirIterator::Subdirectories);
                while (it.hasNext()) {
                    const QString path = it.next();
                    QFile f(path);
                    if (!f.open(QIODevice::ReadOnly))
                        continue;
                    const QString relative = QDir(SourceRoot()).relativeFilePath(path);
                    for (SourceText &t : ScanSourceTexts(f.readAll(), markers))
                        d.texts.push_back({relative, t.line, std::move(t.text), std::move(t.markers)});
                }
            }
            d.english = ReadMoFile(EnglishCatalogue(rule.domain), &d.catalogueError);
            result.push_back(std::move(d));
        }
        return result;
    }();
    return all;
}

QString Utf8(const QByteArray &b) { return QString::fromUtf8(b); }

// The unit of a source: its path without the extension (fmuFN.cpp and fmuFN.h are one).
QString UnitOf(const QString &file) { return file.section(QLatin1Char('.'), 0, 0); }

// Placeholders a translation must keep: %1..%99 and printf conversions such as %d, %.2x, %s.
QStringList Placeholders(const QByteArray &text)
{
    static const QRegularExpression re(QStringLiteral("%(?:\\d{1,2}|[-+ #0]*\\d*(?:\\.\\d+)?(?:l|ll|h)?[diouxXfFeEgGsc])"));
    QStringList found;
    for (auto it = re.globalMatch(Utf8(text)); it.hasNext();)
        found << it.next().captured();
    found.sort();
    return found;
}

TEST(CatalogueCheck, EveryDomainHasItsEnglishCatalogue)
{
    for (const DomainTexts &d : AllDomains()) {
        EXPECT_TRUE(d.catalogueError.isEmpty()) << d.rule->domain << ": " << EnglishCatalogue(d.rule->domain).toStdString()
                                                << ": " << d.catalogueError.toStdString();
        EXPECT_FALSE(d.texts.empty()) << "no sources found for " << d.rule->domain;
    }
}

TEST(CatalogueCheck, EveryMarkedTextHasItsEnglish)
{
    for (const DomainTexts &d : AllDomains())
        for (const FoundText &t : d.texts) {
            if (!t.translatable() || !HasCyrillic(t.text))
                continue;
            const auto it = d.english.constFind(t.text);
            EXPECT_TRUE(it != d.english.constEnd() && !it->isEmpty())
                << t.where().toStdString() << ": no English in " << d.rule->domain << " for \"" << t.text.toStdString() << "\"";
        }
}

// An entry no text of the domain asks for is a trap: whoever corrects its English sees nothing
// change (the text moved to another catalogue, or its source changed).
TEST(CatalogueCheck, EveryEnglishEntryIsAskedForByTheSources)
{
    for (const DomainTexts &d : AllDomains()) {
        QSet<QByteArray> asked;
        for (const FoundText &t : d.texts)
            if (t.translatable())
                asked.insert(t.text);
        for (auto it = d.english.constBegin(); it != d.english.constEnd(); ++it)
            EXPECT_TRUE(asked.contains(it.key()))
                << d.rule->domain << ": no source asks for \"" << it.key().toStdString() << "\" (\"" << it->toStdString() << "\")";
    }
}

TEST(CatalogueCheck, EnglishKeepsPlaceholdersAndLineBreaksAndIsNotRussian)
{
    for (const DomainTexts &d : AllDomains())
        for (const FoundText &t : d.texts) {
            const auto it = d.english.constFind(t.text);
            if (!t.translatable() || it == d.english.constEnd())
                continue;
            const std::string context = t.where().toStdString() + ": \"" + t.text.toStdString() + "\" -> \"" + it->toStdString() + "\"";
            EXPECT_EQ(Placeholders(*it), Placeholders(t.text)) << context;
            EXPECT_EQ(it->count('\n'), t.text.count('\n')) << context;
            EXPECT_FALSE(HasCyrillic(*it)) << context;
        }
}

TEST(CatalogueCheck, OneUnitNeverGivesTwoRussianTextsOneEnglish)
{
    for (const DomainTexts &d : AllDomains()) {
        // unit -> English -> the Russian texts that have it
        std::map<QString, std::map<QByteArray, std::set<QByteArray>>> byUnit;
        for (const FoundText &t : d.texts) {
            const auto it = d.english.constFind(t.text);
            if (t.translatable() && it != d.english.constEnd() && !it->isEmpty())
                byUnit[UnitOf(t.file)][*it].insert(t.text);
        }
        for (const auto &[unit, english] : byUnit)
            for (const auto &[text, russian] : english) {
                QStringList list;
                for (const QByteArray &r : russian)
                    list << QLatin1Char('"') + Utf8(r) + QLatin1Char('"');
                EXPECT_EQ(russian.size(), 1u) << unit.toStdString() << ": " << list.join(QStringLiteral(", ")).toStdString()
                                              << " all read \"" << text.toStdString() << "\"";
            }
    }
}

TEST(CatalogueCheck, FragmentsOfADomainTranslateATextOneWay)
{
    // The fragments of a folder are one domain's catalogue (locale/<lang>/*.po, and
    // locale/<lang>/<folder>/*.po for another domain); each is compiled alone to read it.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    int compiled = 0;
    QDirIterator folders(SourceRoot() + QStringLiteral("/locale"), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (folders.hasNext()) {
        const QDir folder(folders.next());
        std::map<QByteArray, std::map<QByteArray, QStringList>> translations; // Russian -> English -> fragments
        for (const QString &fragment : folder.entryList({QStringLiteral("*.po")}, QDir::Files)) {
            const QString mo = scratch.filePath(QStringLiteral("fragment%1.mo").arg(compiled++));
            QProcess msgfmt;
            msgfmt.start(QStringLiteral(TARVEL_MSGFMT), {QStringLiteral("-o"), mo, folder.filePath(fragment)});
            ASSERT_TRUE(msgfmt.waitForFinished(30000) && msgfmt.exitCode() == 0) << fragment.toStdString();
            QString error;
            const QHash<QByteArray, QByteArray> entries = ReadMoFile(mo, &error);
            ASSERT_TRUE(error.isEmpty()) << fragment.toStdString() << ": " << error.toStdString();
            for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
                if (!it.key().isEmpty())
                    translations[it.key()][it.value()] << fragment;
        }
        for (const auto &[russian, english] : translations) {
            std::string ways;
            for (const auto &[text, fragments] : english)
                ways += " \"" + text.toStdString() + "\" (" + fragments.join(QStringLiteral(", ")).toStdString() + ")";
            EXPECT_EQ(english.size(), 1u) << QDir(SourceRoot()).relativeFilePath(folder.path()).toStdString() << ": \"" << russian.toStdString() << "\" reads" << ways;
        }
    }
    EXPECT_GT(compiled, 3);
}

TEST(CatalogueCheck, EveryRussianTextIsMarked)
{
    for (const DomainTexts &d : AllDomains()) {
        if (!d.rule->everyTextMarked)
            continue;
        for (const FoundText &t : d.texts)
            EXPECT_FALSE(t.markers.isEmpty() && HasCyrillic(t.text))
                << t.where().toStdString() << ": Russian text not marked N_ or FIXED_: \"" << t.text.toStdString() << "\"";
    }
}

TEST(CatalogueCheck, TextsAreTranslatedInTheCatalogueOfTheirFolder)
{
    for (const DomainTexts &d : AllDomains())
        for (const FoundText &t : d.texts)
            for (const DomainRule &other : DomainRules())
                for (const QString &translator : other.translators)
                    EXPECT_FALSE(&other != d.rule && t.markers.contains(translator))
                        << t.where().toStdString() << ": " << translator.toStdString() << " looks up the "
                        << other.domain << " catalogue, but this text belongs to " << d.rule->domain << " (use "
                        << d.rule->translators.join(QStringLiteral(" or ")).toStdString() << ")";
}

} // namespace
