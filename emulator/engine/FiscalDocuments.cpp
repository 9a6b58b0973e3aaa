#include "emulator/engine/FiscalDocuments.h"

#include "driver/protocol/Wire.h"

#include <QHash>
#include <QTimeZone>
#include <cmath>

namespace emu::fn {

namespace {

enum class TagKind { Byte, UInt32, String, Vln, UnixTime, Flags };

// A bit of a mask that travels as a flag tag of its own (present with the value 1 when set).
struct FlagTag {
    int bit;
    int tag;
};

constexpr FlagTag kWorkModeTags[] = {{0, 1056}, {1, 1002}, {2, 1001}, {3, 1109}, {4, 1110}, {5, 1108}};
constexpr FlagTag kWorkModeExTags[] = {{0, 1207}, {1, 1193}, {2, 1126}, {3, 1221}};

struct FieldSpec {
    const QString &name;
    int tag;           // 0 for fields carried as flag tags
    TagKind kind;
    const char *label; // printed label
};

const FieldSpec kFieldSpecs[] = {
    {field::inn, 1018, TagKind::String, "ИНН"},
    {field::rnm, 1037, TagKind::String, "РН ККТ"},
    {field::innOfd, 1017, TagKind::String, "ИНН ОФД"},
    {field::taxType, 1062, TagKind::Byte, "СНО"},
    {field::workMode, 0, TagKind::Flags, "РЕЖИМ РАБОТЫ"},
    {field::workModeEx, 0, TagKind::Flags, "ДОП. ПРИЗНАКИ"},
    {field::reasonCode, 1101, TagKind::Byte, "КОД ПРИЧИНЫ ПЕРЕРЕГ."},
    {field::reasonCodeEx, 1205, TagKind::UInt32, "КОДЫ ПРИЧИН ИЗМ."},
    {field::sessionNumber, 1038, TagKind::UInt32, "СМЕНА"},
    {field::receiptNumber, 1042, TagKind::UInt32, "ЧЕК"},
    {field::operationType, 1054, TagKind::Byte, "ПРИЗНАК РАСЧЕТА"},
    {field::amount, 1020, TagKind::Vln, "ИТОГ"},
    {field::documentCount, 1097, TagKind::UInt32, "НЕПЕРЕДАННЫХ ФД"},
    {field::firstUnsent, 1098, TagKind::UnixTime, "ФД НЕ ПЕРЕДАНЫ С"},
};

const QHash<int, const char *> &titles()
{
    static const QHash<int, const char *> t = {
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
    return t;
}

void appendLE(QByteArray *out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out->append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void appendTlv(QByteArray *out, int tag, const QByteArray &value)
{
    appendLE(out, quint64(tag), 2);
    appendLE(out, quint64(value.size()), 2);
    out->append(value);
}

QByteArray le(quint64 value, int bytes)
{
    QByteArray b;
    appendLE(&b, value, bytes);
    return b;
}

// A whole number in as few bytes as it needs (at least one).
QByteArray vln(quint64 value)
{
    int n = 1;
    while (n < 8 && (value >> (8 * n)) != 0)
        ++n;
    return le(value, n);
}

// Local date and time counted as seconds since 1970 as if they were UTC, as fiscal documents do.
quint32 unixTime(const QDateTime &moment)
{
    return static_cast<quint32>(QDateTime(moment.date(), moment.time(), QTimeZone::utc()).toSecsSinceEpoch());
}

QDateTime fromTDateTimeValue(double days)
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return epoch.addMSecs(static_cast<qint64>(std::llround(days * 86400000.0)));
}

void appendField(QByteArray *out, const FieldSpec &fieldSpec, const QVariant &value)
{
    switch (fieldSpec.kind) {
    case TagKind::Byte: appendTlv(out, fieldSpec.tag, le(value.toULongLong() & 0xFF, 1)); break;
    case TagKind::UInt32: appendTlv(out, fieldSpec.tag, le(value.toLongLong() & 0xFFFFFFFFLL, 4)); break;
    case TagKind::String: appendTlv(out, fieldSpec.tag, zelmar::protocol::toCp1251(value.toString())); break;
    case TagKind::Vln: appendTlv(out, fieldSpec.tag, vln(static_cast<quint64>(std::llabs(value.toLongLong()) / 100))); break;
    case TagKind::UnixTime:
        if (value.toDouble() > 0)
            appendTlv(out, fieldSpec.tag, le(unixTime(fromTDateTimeValue(value.toDouble())), 4));
        break;
    case TagKind::Flags: {
        const quint32 mask = static_cast<quint32>(value.toLongLong());
        const auto add = [&](const auto &table) {
            for (const FlagTag &f : table)
                if ((mask >> f.bit) & 1u)
                    appendTlv(out, f.tag, le(1, 1));
        };
        if (&fieldSpec.name == &field::workMode)
            add(kWorkModeTags);
        else
            add(kWorkModeExTags);
        break;
    }
    }
}

QString fieldText(const FieldSpec &fieldSpec, const QVariant &value)
{
    switch (fieldSpec.kind) {
    case TagKind::Vln: return QString::number(double(value.toLongLong()) / 10000.0, 'f', 2);
    case TagKind::UnixTime:
        return value.toDouble() > 0 ? fromTDateTimeValue(value.toDouble()).toString(QStringLiteral("dd.MM.yy HH:mm"))
                                    : QStringLiteral("-");
    case TagKind::UInt32:
    case TagKind::Byte:
    case TagKind::Flags: return QString::number(static_cast<quint32>(value.toLongLong()));
    case TagKind::String: return value.toString();
    }
    return value.toString();
}

QString labelled(const QString &label, const QString &value, int width)
{
    const int gap = width - int(label.size()) - int(value.size());
    return gap >= 1 ? label + QString(gap, QLatin1Char(' ')) + value : label + QLatin1Char(' ') + value;
}

QString centred(const QString &text, int width)
{
    const int pad = (width - int(text.size())) / 2;
    return pad > 0 ? QString(pad, QLatin1Char(' ')) + text : text;
}

} // namespace

const std::vector<QString> &reportedFields(int docType)
{
    static const std::vector<QString> registration = {field::inn, field::innOfd, field::rnm, field::taxType,
                                                      field::workMode, field::workModeEx};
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

QByteArray documentTlv(const Document &doc, const DocumentContext &context, const QByteArray &keptTags)
{
    QByteArray out;
    appendTlv(&out, 1040, le(doc.number, 4));
    appendTlv(&out, 1012, le(unixTime(doc.moment), 4));
    appendTlv(&out, 1077, le(doc.fiscalSign, 4));
    appendTlv(&out, 1041, zelmar::protocol::toCp1251(context.fnSerial));
    appendTlv(&out, 1013, zelmar::protocol::toCp1251(context.registerSerial));
    if (!doc.fields.contains(field::inn) && !context.inn.isEmpty())
        appendTlv(&out, 1018, zelmar::protocol::toCp1251(context.inn));
    if (!doc.fields.contains(field::rnm) && !context.rnm.isEmpty())
        appendTlv(&out, 1037, zelmar::protocol::toCp1251(context.rnm));
    for (const FieldSpec &fieldSpec : kFieldSpecs)
        if (doc.fields.contains(fieldSpec.name))
            appendField(&out, fieldSpec, doc.fields.value(fieldSpec.name));
    out.append(keptTags);
    return out;
}

QStringList documentLines(const Document &doc, const DocumentContext &context, int width)
{
    QStringList lines;
    lines << centred(QString::fromUtf8(titles().value(doc.type, "ФИСКАЛЬНЫЙ ДОКУМЕНТ")), width);
    for (const FieldSpec &fieldSpec : kFieldSpecs)
        if (doc.fields.contains(fieldSpec.name))
            lines << labelled(QString::fromUtf8(fieldSpec.label), fieldText(fieldSpec, doc.fields.value(fieldSpec.name)), width);
    if (!doc.fields.contains(field::inn) && !context.inn.isEmpty())
        lines << labelled(QStringLiteral("ИНН"), context.inn, width);
    if (!doc.fields.contains(field::rnm) && !context.rnm.isEmpty())
        lines << labelled(QStringLiteral("РН ККТ"), context.rnm, width);
    lines << labelled(QStringLiteral("ДАТА ВРЕМЯ"), doc.moment.toString(QStringLiteral("dd.MM.yy HH:mm")), width)
          << labelled(QStringLiteral("ЗН ККТ"), context.registerSerial, width)
          << labelled(QStringLiteral("ФН"), context.fnSerial, width)
          << labelled(QStringLiteral("ФД"), QString::number(doc.number), width)
          << labelled(QStringLiteral("ФП"), QString::number(doc.fiscalSign), width);
    return lines;
}

quint32 fiscalSignFor(const QString &fnSerial, quint32 number, int docType, const QDateTime &moment)
{
    // FNV-1a over the storage's serial, the number, the type and the time.
    QByteArray data = fnSerial.toLatin1();
    data += le(number, 4) + le(quint64(docType), 2) + le(unixTime(moment), 4);
    quint32 hash = 2166136261u;
    for (char ch : data) {
        hash ^= static_cast<quint8>(ch);
        hash *= 16777619u;
    }
    return hash;
}

} // namespace emu::fn
