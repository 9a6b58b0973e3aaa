/*
 * Turns stored fiscal documents into the forms that read them: decodeFields maps top-level TLV
 * tags to named fields, appendFieldTags writes such fields back as tags, documentMessage wraps the
 * TLV for the OFD, and documentLines, documentText and headLinesStartingWith lay it out as tape or
 * text lines. The work-mode masks travel two ways, as one flag tag per bit (the two FlagTag
 * tables) and as the whole 1290 value. Decoding prefers 1290, and encoding writes both forms.
 * Printed names are upper-cased once per tag and thread and kept in a thread-local cache.
 */
#include "emulator/engine/FiscalDocuments.h"

#include "common/FiscalTagDictionary.h"
#include "common/FiscalTlv.h"
#include "emulator/engine/Clock.h"
#include "emulator/engine/FiscalDocumentBuilder.h"
#include "emulator/engine/FiscalSign.h"
#include "emulator/engine/VatRates.h"

#include <QHash>
#include <algorithm>

namespace emu::fn {

namespace {

// A bit of a mask that travels as a flag tag of its own (present with the value 1 when set).
struct FlagTag {
    int bit;
    int tag;
};

// Bit index of the work-mode byte mapped to its flag tag; for example, bit 1 is 1002. The same
// table both decodes the mask (maskFromFlags) and encodes it (appendFieldTags).
constexpr FlagTag kWorkModeTags[] = {{0, tag::encryption}, {1, tag::autonomous},  {2, tag::automatic},
                                     {3, tag::services},   {4, tag::strictForms}, {5, tag::internetOnly}};
// The same mapping for the additional work-mode byte, which 1290 carries in bits 8-15.
constexpr FlagTag kWorkModeExTags[] = {{0, tag::excise}, {1, tag::gambling}, {2, tag::lottery}, {3, tag::printerInAutomat}};

// Searches only the given level, never inside composites; when a tag repeats, the first node wins.
const TlvNode *topLevel(const QList<TlvNode> &nodes, int number)
{
    for (const TlvNode &n : nodes)
        if (n.tag == number)
            return &n;
    return nullptr;
}

// A bit is set only when its tag is present with a non-zero value. For example, 1056 = 1 and 1002
// = 1 give 0b11 = 3.
template <size_t N> int maskFromFlags(const QList<TlvNode> &nodes, const FlagTag (&table)[N])
{
    int mask = 0;
    for (const FlagTag &f : table)
        if (const TlvNode *n = topLevel(nodes, f.tag); n && TlvReader::toUInt(n->value) != 0)
            mask |= 1 << f.bit;
    return mask;
}

// Right-aligns the value so the line fills `width`. For example, width 10 with "ИНН" and "12"
// gives a gap of 5. When label and value don't fit, they are joined by one space and the line runs
// past the width.
QString labelled(const QString &label, const QString &value, int width)
{
    const int gap = width - int(label.size()) - int(value.size());
    return gap >= 1 ? label + QString(gap, QLatin1Char(' ')) + value : label + QLatin1Char(' ') + value;
}

// Pads on the left only, by half the spare room rounded down: 5 characters in width 10 get 2
// spaces. Text as wide as the line or wider is returned unchanged.
QString centred(const QString &text, int width)
{
    const int pad = (width - int(text.size())) / 2;
    return pad > 0 ? QString(pad, QLatin1Char(' ')) + text : text;
}

// 1077 is always named "ФП" whatever the dictionary says; tags the dictionary lacks show as "тег
// N".
QString tagName(const TlvNode &node)
{
    if (node.tag == tag::fiscalSign)
        return QStringLiteral("ФП");
    const FiscalTagInfo *info = FindFiscalTag(node.tag);
    return info ? QString::fromUtf8(info->name) : QStringLiteral("тег %1").arg(node.tag);
}

// The name in capitals, as the printed form shows it. It depends on the tag number alone, so
// each thread keeps the names it has made.
QString printedName(const TlvNode &node)
{
    // Being thread_local, the cache needs no lock; it gains one entry per distinct tag number
    // printed.
    thread_local QHash<int, QString> names;
    auto it = names.constFind(node.tag);
    if (it == names.constEnd())
        it = names.insert(node.tag, tagName(node).toUpper());
    return *it;
}

// The value as the register shows it; the fiscal sign as its unsigned number, a position's VAT
// rate by its name ("НДС 22%") read from the format's code.
QString tagValue(const TlvNode &node)
{
    if (node.tag == tag::fiscalSign)
        return QString::number(fiscalSignOf(node.value));
    // Only a one-byte 1199 is read as a format code; a code with no known rate falls through to
    // the dictionary's generic text.
    if (node.tag == tag::vatRate && node.value.size() == 1)
        if (const std::optional<int> rate = vat::numberOfFormatCode(int(TlvReader::toUInt(node.value))))
            return vat::name(*rate);
    return FiscalValueText(node);
}

// A composite prints its name alone and then its children two spaces further in. The indent
// belongs to the label, so it uses up part of the width.
void printedLines(const QList<TlvNode> &nodes, int indent, int width, QStringList *lines)
{
    const QString pad(indent, QLatin1Char(' '));
    for (const TlvNode &node : nodes) {
        if (node.composite) {
            *lines << pad + printedName(node);
            printedLines(node.children, indent + 2, width, lines);
        } else {
            *lines << labelled(pad + printedName(node), tagValue(node), width);
        }
    }
}

// Lines read "name: value", or "name:" for a composite. With showTagNumbers the number is appended
// to the name, as in "…(1040)".
void textLines(const QList<TlvNode> &nodes, bool showTagNumbers, int indent, QStringList *lines)
{
    const QString pad(indent, QLatin1Char(' '));
    for (const TlvNode &node : nodes) {
        QString name = tagName(node);
        if (showTagNumbers)
            name += QStringLiteral("(%1)").arg(node.tag);
        if (node.composite) {
            *lines << pad + name + QLatin1Char(':');
            textLines(node.children, showTagNumbers, indent + 2, lines);
        } else {
            *lines << pad + name + QStringLiteral(": ") + tagValue(node);
        }
    }
}

} // namespace

QString documentTitle(int docType)
{
    static const QHash<int, const char *> titles = {
        {kDocRegistration, "ОТЧЕТ О РЕГИСТРАЦИИ"},
        {kDocOpenShift, "ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ"},
        {kDocReceipt, "КАССОВЫЙ ЧЕК"},
        {kDocStrictForm, "БСО"},
        {kDocCloseShift, "ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ"},
        {kDocCloseFiscalMode, "ОТЧЕТ О ЗАКРЫТИИ ФН"},
        {kDocOperatorConfirmation, "ПОДТВЕРЖДЕНИЕ ОПЕРАТОРА"},
        {kDocReregistration, "ОТЧЕТ ОБ ИЗМ. ПАРАМЕТРОВ РЕГИСТРАЦИИ"},
        {kDocCalculationReport, "ОТЧЕТ О ТЕКУЩЕМ СОСТОЯНИИ РАСЧЕТОВ"},
        {kDocCorrectionReceipt, "КАССОВЫЙ ЧЕК КОРРЕКЦИИ"},
        {kDocCorrectionStrictForm, "БСО КОРРЕКЦИИ"},
    };
    // Unknown types get the generic title instead of an empty one.
    return QString::fromUtf8(titles.value(docType, "ФИСКАЛЬНЫЙ ДОКУМЕНТ"));
}

// Field names listed per document type; every type not in the switch gets the empty list.
const std::vector<QString> &reportedFields(int docType)
{
    static const std::vector<QString> registration = {field::inn, field::innOfd, field::rnm, field::taxType,
                                                      field::workMode, field::workModeEx};
    // Built by copying `registration`, which is declared earlier and so is initialised first, then
    // adding the two reason-code fields.
    static const std::vector<QString> reregistration = [] {
        auto f = registration;
        f.push_back(field::reasonCode);
        f.push_back(field::reasonCodeEx);
        return f;
    }();
    static const std::vector<QString> shift = {field::sessionNumber};
    static const std::vector<QString> receipt = {field::sessionNumber, field::operationType, field::amount};
    static const std::vector<QString> closing = {field::inn, field::rnm};
    static const std::vector<QString> calculation = {field::documentCount, field::firstUnsent};
    static const std::vector<QString> none;
    switch (docType) {
    case kDocRegistration: return registration;
    case kDocReregistration: return reregistration;
    case kDocOpenShift:
    case kDocCloseShift: return shift;
    case kDocReceipt:
    case kDocStrictForm:
    case kDocCorrectionReceipt:
    case kDocCorrectionStrictForm: return receipt;
    case kDocCloseFiscalMode: return closing;
    case kDocCalculationReport: return calculation;
    default: return none;
    }
}

// A TLV that doesn't parse yields an empty map, with no error reported.
QVariantMap decodeFields(const QByteArray &tlv)
{
    const auto parsed = TlvReader::parse(tlv);
    return parsed ? decodeFields(*parsed) : QVariantMap();
}

QVariantMap decodeFields(const QList<TlvNode> &nodes)
{
    // Only top-level tags are read, and a missing tag leaves its field out of the map. Text values
    // are trimmed, which drops the space padding appendFieldTags adds to INN and RNM.
    QVariantMap f;
    const auto text = [&](int number, const QString &name) {
        if (const TlvNode *n = topLevel(nodes, number))
            f.insert(name, TlvReader::toString(n->value).trimmed());
    };
    const auto number = [&](int n, const QString &name) {
        if (const TlvNode *node = topLevel(nodes, n))
            f.insert(name, qint64(TlvReader::toUInt(node->value)));
    };
    text(tag::inn, field::inn);
    text(tag::innOfd, field::innOfd);
    text(tag::rnm, field::rnm);
    number(tag::taxSystems, field::taxType);
    number(tag::shiftNumber, field::sessionNumber);
    number(tag::receiptNumber, field::receiptNumber);
    number(tag::operationType, field::operationType);
    number(tag::reasonCode, field::reasonCode);
    number(tag::reasonCodes, field::reasonCodeEx);
    number(tag::unsentCount, field::documentCount);
    if (const TlvNode *n = topLevel(nodes, tag::total))
        f.insert(field::amount, qint64(TlvReader::toUInt(n->value)) * 100);
    if (const TlvNode *n = topLevel(nodes, tag::firstUnsentDate))
        f.insert(field::firstUnsent, toTDateTime(TlvReader::toTime(n->value)));
    // For example, 1290 = 0x0305 gives workMode 5 and workModeEx 3. Without 1290, the masks are
    // rebuilt from flag tags only when 1062 is present; otherwise neither field is set.
    if (const TlvNode *n = topLevel(nodes, tag::usageConditions)) {
        const quint64 v = TlvReader::toUInt(n->value);
        f.insert(field::workMode, int(v & 0xFF));
        f.insert(field::workModeEx, int((v >> 8) & 0xFF));
    } else if (topLevel(nodes, tag::taxSystems)) {
        f.insert(field::workMode, maskFromFlags(nodes, kWorkModeTags));
        f.insert(field::workModeEx, maskFromFlags(nodes, kWorkModeExTags));
    }
    return f;
}

// Writes a tag only for a field present in the map, in this fixed order whatever the map's order.
// Numbers go through toLongLong, are cast to quint32 and, for one-byte tags, masked, so 300
// becomes 44. leftJustified pads strings on the right to 12 or 20 characters and does not cut
// longer ones.
void appendFieldTags(TlvWriter &tags, const QVariantMap &fields)
{
    const auto has = [&](const QString &name) { return fields.contains(name); };
    const auto uint = [&](const QString &name) { return static_cast<quint32>(fields.value(name).toLongLong()); };
    if (has(field::inn))
        tags.addString(tag::inn, fields.value(field::inn).toString().leftJustified(12, QLatin1Char(' ')));
    if (has(field::rnm))
        tags.addString(tag::rnm, fields.value(field::rnm).toString().leftJustified(20, QLatin1Char(' ')));
    if (has(field::innOfd))
        tags.addString(tag::innOfd, fields.value(field::innOfd).toString().leftJustified(12, QLatin1Char(' ')));
    if (has(field::taxType))
        tags.addByte(tag::taxSystems, quint8(uint(field::taxType) & 0xFF));
    // If only one of the two masks is given, the other counts as 0. For example, workMode 0b101
    // writes 1056 and 1001 as flags and 1290 = 5.
    if (has(field::workMode) || has(field::workModeEx)) {
        const quint32 workMode = uint(field::workMode) & 0xFF;
        const quint32 workModeEx = uint(field::workModeEx) & 0xFF;
        for (const FlagTag &flag : kWorkModeTags)
            if ((workMode >> flag.bit) & 1u)
                tags.addByte(flag.tag, 1);
        for (const FlagTag &flag : kWorkModeExTags)
            if ((workModeEx >> flag.bit) & 1u)
                tags.addByte(flag.tag, 1);
        // The register's own record of every mode: bits 0-7 the work modes, 8-15 the additional ones.
        tags.addBits(tag::usageConditions, workMode | (workModeEx << 8), 4);
    }
    if (has(field::reasonCode))
        tags.addByte(tag::reasonCode, quint8(uint(field::reasonCode) & 0xFF));
    if (has(field::reasonCodeEx))
        tags.addBits(tag::reasonCodes, uint(field::reasonCodeEx), 4);
    if (has(field::sessionNumber))
        tags.addUInt32(tag::shiftNumber, uint(field::sessionNumber));
    if (has(field::receiptNumber))
        tags.addUInt32(tag::receiptNumber, uint(field::receiptNumber));
    if (has(field::operationType))
        tags.addByte(tag::operationType, quint8(uint(field::operationType) & 0xFF));
    if (has(field::amount))
        tags.addAmount(tag::total, fields.value(field::amount).toLongLong());
    if (has(field::documentCount))
        tags.addUInt32(tag::unsentCount, uint(field::documentCount));
    // A zero, negative or missing date writes no 1098.
    if (has(field::firstUnsent) && fields.value(field::firstUnsent).toDouble() > 0)
        tags.addTime(tag::firstUnsentDate, fromTDateTime(fields.value(field::firstUnsent).toDouble()));
}

// Document.tlv lacks the outer composite, so the composite is added here with the document type as
// its tag number.
QByteArray documentMessage(const Document &doc)
{
    TlvWriter message;
    message.addBytes(doc.type, doc.tlv);
    return message.data();
}

// If the TLV doesn't parse, only the centred title is returned.
QStringList documentLines(const Document &doc, int width)
{
    QStringList lines;
    lines << centred(documentTitle(doc.type), width);
    if (const auto nodes = TlvReader::parse(doc.tlv))
        printedLines(*nodes, 0, width, &lines);
    return lines;
}

// Keeps the printed lines, title included, that begin with one of `words` followed by a space.
// Only top-level nodes are visited: a composite contributes its name line but not its children.
QStringList headLinesStartingWith(int docType, const QList<TlvNode> &nodes, int width, const QStringList &words)
{
    QStringList prefixes;
    for (const QString &word : words)
        prefixes << word + QLatin1Char(' ');
    QStringList lines;
    const auto take = [&](const QString &line) {
        for (const QString &prefix : prefixes)
            if (line.startsWith(prefix))
                lines << line;
    };
    take(centred(documentTitle(docType), width));
    for (const TlvNode &node : nodes) {
        const QString name = printedName(node);
        if (node.composite) {
            take(name);
            continue;
        }
        // The line is the name, one space or more and the value: it can begin with a prefix
        // only when the name and a space begin with the prefix, or the prefix with them. Only
        // then is the value laid out.
        const QString spaced = name + QLatin1Char(' ');
        if (std::any_of(prefixes.cbegin(), prefixes.cend(),
                        [&](const QString &p) { return spaced.startsWith(p) || p.startsWith(spaced); }))
            take(labelled(name, tagValue(node), width));
    }
    return lines;
}

// The printed form of the given nodes, with no title.
QStringList nodeLines(const QList<TlvNode> &nodes, int width)
{
    QStringList lines;
    printedLines(nodes, 0, width, &lines);
    return lines;
}

// Unlike documentLines, the title isn't centred; the lines are joined by '\n' with no trailing
// newline.
QString documentText(const Document &doc, bool showTagNumbers)
{
    QStringList lines;
    lines << documentTitle(doc.type);
    if (const auto nodes = TlvReader::parse(doc.tlv))
        textLines(*nodes, showTagNumbers, 0, &lines);
    return lines.join(QLatin1Char('\n'));
}

} // namespace emu::fn
