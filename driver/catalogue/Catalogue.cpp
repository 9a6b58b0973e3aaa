/*
 * Builds the property and method catalogue from the same properties.inc and methods.inc lists that
 * define PropId and MethodId, so a row's position in its table is its id. Lookups by name or by
 * command code go through one index, built lazily on first use. That index also resolves each
 * method's input and output lists, written as space-separated property names, into PropIds. coerce
 * brings a value to the QVariant form that a property's type keeps.
 */
#include "driver/catalogue/Catalogue.h"

#include <QHash>
#include <QStringList>
#include <array>

namespace zelmar {
namespace {

const std::array<PropInfo, kPropCount> &propTable()
{
    // The table is built once, on the first call. Row p describes PropId p because both come from
    // the same list in the same order.
    static const std::array<PropInfo, kPropCount> table = {{
#define ZPROP(Name, Type, Default) {#Name, PropType::Type, QVariant(Default)},
#include "driver/catalogue/properties.inc"
#undef ZPROP
    }};
    return table;
}

struct MethodRow {
    const char *name;
    MethodKind kind;
    uint16_t code;
    const char *inputs;
    const char *outputs;
};

constexpr MethodRow kMethodRows[] = {
#define ZMETHOD(Name, Kind, Code, In, Out) {#Name, MethodKind::Kind, Code, In, Out},
#include "driver/catalogue/methods.inc"
#undef ZMETHOD
};

struct Index {
    QHash<QString, PropId> props;
    QHash<QString, MethodId> methods;
    QHash<uint16_t, MethodId> codes;
    std::vector<MethodInfo> methodInfos;
};

// The list is split on blanks. An unknown name trips the assertion in debug builds and is skipped
// otherwise, while the remaining names keep their order.
std::vector<PropId> parseList(const QHash<QString, PropId> &props, const char *list)
{
    std::vector<PropId> ids;
    for (const QString &name : QString::fromLatin1(list).split(u' ', Qt::SkipEmptyParts)) {
        auto it = props.find(name);
        Q_ASSERT_X(it != props.end(), "catalogue", qPrintable(name));
        if (it != props.end())
            ids.push_back(*it);
    }
    return ids;
}

const Index &index()
{
    // The index is initialised once, by the first caller. Properties are indexed first because
    // parseList resolves the method lists against them.
    static const Index idx = [] {
        Index i;
        const auto &table = propTable();
        for (int p = 0; p < kPropCount; ++p)
            i.props.insert(QString::fromLatin1(table[p].name), static_cast<PropId>(p));
        i.methodInfos.reserve(kMethodCount);
        for (int m = 0; m < kMethodCount; ++m) {
            const MethodRow &row = kMethodRows[m];
            i.methodInfos.push_back({row.name, row.kind, row.code, parseList(i.props, row.inputs),
                                     parseList(i.props, row.outputs)});
            i.methods.insert(QString::fromLatin1(row.name), static_cast<MethodId>(m));
            // Only device methods can be found by code. If two rows share a code, insert keeps the
            // later row's id.
            if (row.kind == MethodKind::Device)
                i.codes.insert(row.code, static_cast<MethodId>(m));
        }
        return i;
    }();
    return idx;
}

} // namespace

// id must be below kPropCount.
const PropInfo &propInfo(PropId id) { return propTable()[static_cast<int>(id)]; }

const MethodInfo &methodInfo(MethodId id) { return index().methodInfos[static_cast<int>(id)]; }

// *id is written only when the name is found, and the lookup is case-sensitive.
bool propByName(const QString &name, PropId *id)
{
    auto it = index().props.find(name);
    if (it == index().props.end())
        return false;
    *id = *it;
    return true;
}

bool methodByName(const QString &name, MethodId *id)
{
    auto it = index().methods.find(name);
    if (it == index().methods.end())
        return false;
    *id = *it;
    return true;
}

bool methodByCode(uint16_t code, MethodId *id)
{
    auto it = index().codes.find(code);
    if (it == index().codes.end())
        return false;
    *id = *it;
    return true;
}

QVariant coerce(PropType type, const QVariant &value)
{
    // A value of the type already goes through as it is (most do: the wire gives them so).
    const int typeId = value.typeId();
    switch (type) {
    case PropType::Int: return typeId == QMetaType::Int ? value : QVariant(value.toInt());
    case PropType::Str: return typeId == QMetaType::QString ? value : QVariant(value.toString());
    case PropType::Bool: return typeId == QMetaType::Bool ? value : QVariant(value.toBool());
    case PropType::Double:
    // DateTime is kept as a double, the same as Double.
    case PropType::DateTime: return typeId == QMetaType::Double ? value : QVariant(value.toDouble());
    case PropType::Currency: return typeId == QMetaType::LongLong ? value : QVariant(value.toLongLong());
    // Variant keeps bool, string and int values as they are. Any other type, such as a double or
    // an invalid QVariant, is turned into an int.
    case PropType::Variant:
        switch (typeId) {
        case QMetaType::Bool:
        case QMetaType::QString:
        case QMetaType::Int: return value;
        default: return QVariant(value.toInt());
        }
    }
    // This is reached only for a type value outside the enumerators, and the value is returned
    // unchanged.
    return value;
}

} // namespace zelmar
