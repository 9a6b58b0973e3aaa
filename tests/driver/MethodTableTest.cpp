// The method table against the driver catalogue: every method takes and gives the properties
// the catalogue lists for it (no more, no fewer, but for the few differences named below with
// their reasons), and where the catalogue writes a range of numbered properties
// ("Summ1..Summ16"), the method carries every one of them on the wire, in order, one after the
// other.
#include "driver/catalogue/Catalogue.h"

#include <QRegularExpression>
#include <QStringList>
#include <iterator>

#include <gtest/gtest.h>
#include <string>

using namespace zelmar;

namespace {

struct CatalogueMethod {
    const char *name;
    const char *inputs;
    const char *outputs;
};

constexpr CatalogueMethod kCatalogue[] = {
#include "CatalogueMethodLists.inc"
};

// The properties a range names, first to last ("Summ3..Summ5" gives Summ3 Summ4 Summ5).
struct Range {
    QString text;
    QStringList members;
};

std::vector<Range> rangesIn(const QString &list)
{
    static const QRegularExpression range(QStringLiteral(R"(\b([A-Za-z]+)(\d+)\.\.\1(\d+)\b)"));
    std::vector<Range> found;
    for (auto it = range.globalMatch(list); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        Range r{m.captured(0), {}};
        for (int i = m.captured(2).toInt(); i <= m.captured(3).toInt(); ++i)
            r.members << m.captured(1) + QString::number(i);
        found.push_back(r);
    }
    return found;
}

QStringList names(const std::vector<PropId> &props)
{
    QStringList out;
    for (PropId id : props)
        out << QString::fromLatin1(propInfo(id).name);
    return out;
}

// Empty when the list holds the range's members in order and next to each other.
std::string rangeProblem(const QStringList &list, const Range &range)
{
    const qsizetype first = list.indexOf(range.members.first());
    if (first < 0)
        return range.members.first().toStdString() + " is missing";
    for (qsizetype i = 0; i < range.members.size(); ++i) {
        if (list.value(first + i) != range.members[i])
            return range.members[i].toStdString() + " does not follow " + range.members.value(i - 1).toStdString();
    }
    return {};
}

// Phrases of the catalogue that stand for a list of properties.
struct Phrase {
    const char *text;
    const char *names;
};
constexpr Phrase kPhrases[] = {
    {"LD*", "LDName LDNumber LDComNumber LDBaudrate LDCount LDIndex LDComputerName LDTimeout"}, // as AddLD gives them
    {"value property", "TagValueInt TagValueStr TagValueDateTime TagValueVLN TagValueLength TagValueFVLND TagValueBin"},
};

// The property names a catalogue list gives: ranges expanded, alternatives ("A|B", "A or B")
// each counted, the words between them left out.
QStringList catalogueNames(QString list)
{
    for (const Phrase &phrase : kPhrases)
        list.replace(QString::fromLatin1(phrase.text), QString::fromLatin1(phrase.names));
    for (const Range &range : rangesIn(list))
        list.replace(range.text, range.members.join(u' '));
    static const QRegularExpression separators(QStringLiteral(R"([\s,|\\]+)"));
    static const QRegularExpression name(QStringLiteral(R"(^[A-Z][A-Za-z0-9]*$)"));
    QStringList names;
    for (const QString &word : list.split(separators, Qt::SkipEmptyParts)) {
        if (name.match(word).hasMatch() && !names.contains(word))
            names << word;
    }
    return names;
}

// Where the method table knowingly differs from the catalogue's lists.
struct Difference {
    const char *method; // "*": every device method
    const char *side;   // "inputs" or "outputs"
    const char *extra;  // in the table, not in the catalogue
    const char *missing; // in the catalogue, not in the table
    const char *why;
};
constexpr Difference kDifferences[] = {
    {"*", "inputs", "Password", "", "the operator password goes with nearly every command"},
    {"*", "outputs", "EnteredTaxPassword", "", "the tax inspector's commands say whether his password was taken"},
    {"CancelFirmwareUpdate", "outputs", "UpdateFirmwareStatus UpdateFirmwareStatusMessage", "",
     "cancelling reports where the transfer stopped"},
    {"Connect", "inputs", "ConnectionType ComputerName IPAddress UseIPAddress TCPConnectionTimeout", "",
     "the catalogue names these settings in a remark"},
    {"GetECRStatus", "inputs", "",
     "ConnectionType ProtocolType ComNumber BaudRate Timeout ComputerName UseIPAddress TCPPort TCPConnectionTimeout",
     "the link settings take the driver to the register; they are not sent to it"},
    {"GetShortECRStatus", "outputs", "OperatorNumber", "", "the operator is shown after every operation"},
    {"FNReadArchiveItem", "outputs", "DocumentType DataLength", "", "what the driver learns of the document it read"},
    {"FNAddTag", "inputs", "TagValueFVLND TagValueBin", "", "every tag method takes every tag value property"},
    {"FNSendTag", "inputs", "TagValueVLN", "", "every tag method takes every tag value property"},
};

QStringList differenceNames(const QString &method, bool device, const char *side, const char *Difference::*which)
{
    QStringList out;
    for (const Difference &d : kDifferences) {
        const bool applies = QLatin1String(d.method) == QLatin1String("*") ? device : method == QLatin1String(d.method);
        if (applies && QLatin1String(d.side) == QLatin1String(side))
            out << QString::fromLatin1(d.*which).split(u' ', Qt::SkipEmptyParts);
    }
    return out;
}

QStringList without(const QStringList &list, const QStringList &removed)
{
    QStringList out;
    for (const QString &name : list)
        if (!removed.contains(name))
            out << name;
    return out;
}

} // namespace

TEST(MethodTable, TakesAndGivesWhatTheCatalogueListsForEveryMethod)
{
    std::vector<std::string> catalogued;
    for (const CatalogueMethod &entry : kCatalogue) {
        const QString method = QString::fromLatin1(entry.name);
        SCOPED_TRACE(entry.name);
        catalogued.push_back(entry.name);
        MethodId id;
        ASSERT_TRUE(methodByName(method, &id)) << "not in the method table";
        const MethodInfo &info = methodInfo(id);
        const bool device = info.kind == MethodKind::Device;
        const struct {
            const char *side;
            const char *catalogue;
            QStringList table;
        } sides[] = {{"inputs", entry.inputs, names(info.inputs)}, {"outputs", entry.outputs, names(info.outputs)}};
        for (const auto &side : sides) {
            const QStringList listed = catalogueNames(QString::fromLatin1(side.catalogue));
            const QStringList extra = without(without(side.table, listed), differenceNames(method, device, side.side, &Difference::extra));
            const QStringList missing = without(without(listed, side.table), differenceNames(method, device, side.side, &Difference::missing));
            EXPECT_TRUE(extra.isEmpty()) << side.side << " not in the catalogue: " << extra.join(u' ').toStdString();
            EXPECT_TRUE(missing.isEmpty()) << side.side << " missing from the table: " << missing.join(u' ').toStdString();
            QStringList distinct = side.table;
            EXPECT_EQ(distinct.removeDuplicates(), 0) << side.side << " name a property twice";
        }
    }
    // The driver's own carriers of checked file contents to the register: no caller names them.
    const char *const internal[] = {"WriteTablesData", "LoadFontData"};
    for (const char *name : internal) {
        MethodId id;
        EXPECT_TRUE(methodByName(QString::fromLatin1(name), &id)) << name;
    }
    EXPECT_EQ(static_cast<int>(catalogued.size() + std::size(internal)), kMethodCount)
        << "every method of the table but the driver's internal ones is in the catalogue";
}

TEST(MethodTable, CatalogueListsAreReadAsTheyAreMeant)
{
    const struct {
        const char *list;
        QStringList names;
    } cases[] = {
        {"TagNumber, TagValueInt|TagValueStr, TagValueLength", {"TagNumber", "TagValueInt", "TagValueStr", "TagValueLength"}},
        {"BarCode or BlockDataHex, BarcodeType", {"BarCode", "BlockDataHex", "BarcodeType"}},
        {"Summ1..Summ3, Tax1", {"Summ1", "Summ2", "Summ3", "Tax1"}},
        {"LD* incl. LDCount", QString::fromLatin1(kPhrases[0].names).split(u' ')},
        {"TagNumber, TagType, value property", QStringList{"TagNumber", "TagType"} + QString::fromLatin1(kPhrases[1].names).split(u' ')},
    };
    for (const auto &c : cases)
        EXPECT_EQ(catalogueNames(QString::fromLatin1(c.list)), c.names) << c.list;
}

TEST(MethodTable, CarriesEveryRangeOfTheCatalogue)
{
    int ranges = 0;
    for (const CatalogueMethod &entry : kCatalogue) {
        SCOPED_TRACE(entry.name);
        MethodId id;
        ASSERT_TRUE(methodByName(QString::fromLatin1(entry.name), &id)) << "not in the method table";
        const MethodInfo &info = methodInfo(id);
        const struct {
            const char *side;
            const char *catalogue;
            QStringList table;
        } sides[] = {{"inputs", entry.inputs, names(info.inputs)}, {"outputs", entry.outputs, names(info.outputs)}};
        for (const auto &side : sides) {
            for (const Range &range : rangesIn(QString::fromLatin1(side.catalogue))) {
                ++ranges;
                EXPECT_EQ(rangeProblem(side.table, range), "")
                    << side.side << " " << range.text.toStdString() << ": " << side.table.join(' ').toStdString();
            }
        }
    }
    EXPECT_GE(ranges, 7); // the extract does hold the ranges
}

TEST(MethodTable, ARangeCollapsedToItsEndsIsFound)
{
    const Range range = rangesIn(QStringLiteral("OperatorNumber, IBMStatusByte1..IBMStatusByte8, IBMFlags")).at(0);
    ASSERT_EQ(range.members.size(), 8);
    EXPECT_NE(rangeProblem({"OperatorNumber", "IBMStatusByte1", "IBMStatusByte8", "IBMFlags"}, range), "");
    QStringList full{"OperatorNumber"};
    full << range.members << "IBMFlags";
    EXPECT_EQ(rangeProblem(full, range), "");
}
