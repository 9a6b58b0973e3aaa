// The method table against the driver catalogue: where the catalogue writes a range of
// numbered properties ("Summ1..Summ16"), the method carries every one of them on the wire, in
// order, one after the other.
#include "driver/catalogue/Catalogue.h"

#include <QRegularExpression>
#include <QStringList>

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

} // namespace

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
