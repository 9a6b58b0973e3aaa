#include "emulator/engine/Tags.h"

#include "common/CodePage.h"
#include "common/FiscalTlv.h"
#include "emulator/engine/StatusState.h"
#include "emulator/store/Store.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace emu {

namespace {

const QString kCompositeTag = QStringLiteral("tags.composite.tag");
const QString kCompositeBody = QStringLiteral("tags.composite.body");
// The receipt's operation count: the position that position tags bind to.
const QString kOperationCount = QStringLiteral("receipt.operationCount");

constexpr int kMaxTag = 0xFFFF;
constexpr int kMaxValueLength = kMaxTlvValueLength;
constexpr double kUnixEpochAsTDateTime = 25569.0; // 1970-01-01 in days since 1899-12-30
constexpr double kSecondsPerDay = 86400.0;

bool isKnownType(int type)
{
    switch (static_cast<TagType>(type)) {
    case TagType::Byte:
    case TagType::UInt16:
    case TagType::UInt32:
    case TagType::VLN:
    case TagType::FVLNAlt:
    case TagType::BitField:
    case TagType::UnixTime:
    case TagType::String:
    case TagType::STLV:
    case TagType::ByteArray:
    case TagType::FVLN:
        return true;
    }
    return false;
}

using TlvCodec::bytesNeeded;
using TlvCodec::littleEndian;

// A whole number in `length` bytes (0: as few as it needs), at most maxBytes.
bool encodeNumber(quint64 value, int length, int maxBytes, QByteArray *out)
{
    const int needed = bytesNeeded(value);
    if (length == 0)
        length = needed;
    if (length < needed || length > maxBytes)
        return false;
    *out = littleEndian(value, length);
    return true;
}

// The integer property as a 32-bit pattern: a negative 32-bit value stands for its bits.
bool asUInt32(qint64 v, quint32 *out)
{
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<quint32>::max())
        return false;
    *out = static_cast<quint32>(static_cast<quint64>(v) & 0xFFFFFFFFu);
    return true;
}

bool encodeVln(const QString &digits, int length, QByteArray *out)
{
    if (digits.isEmpty() || digits.size() > 20)
        return false;
    for (QChar ch : digits)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok);
    return ok && encodeNumber(value, length, 8, out);
}

// A decimal number: its decimal places (at most six), then its digits as a whole number. The
// length counts the decimal-places byte.
bool encodeFvln(double value, int length, QByteArray *out)
{
    quint64 digits = 0;
    int decimals = 0;
    if (!TlvCodec::fvlnDigits(value, &digits, &decimals) || length == 1)
        return false;
    QByteArray number;
    if (!encodeNumber(digits, length == 0 ? 0 : length - 1, 8, &number))
        return false;
    *out = QByteArray(1, static_cast<char>(decimals)) + number;
    return true;
}

bool encodeUnixTime(double dateTime, QByteArray *out)
{
    if (!std::isfinite(dateTime))
        return false;
    const double seconds = std::round((dateTime - kUnixEpochAsTDateTime) * kSecondsPerDay);
    if (!(seconds >= 0 && seconds <= double(std::numeric_limits<quint32>::max())))
        return false;
    *out = littleEndian(static_cast<quint64>(seconds), 4);
    return true;
}

void keep(Store &store, TagScope scope, int tag, const QByteArray &tlv)
{
    store.statement("INSERT INTO doc_tags(document, scope, position, tag, tlv) VALUES(?, ?, ?, ?, ?)")
        .bind(1, openDocumentNumber(store))
        .bind(2, static_cast<int>(scope))
        .bind(3, currentPosition(store))
        .bind(4, tag)
        .bind(5, tlv)
        .exec();
}

void clearComposite(Store &store)
{
    store.removeValue(kCompositeTag);
    store.removeValue(kCompositeBody);
}

} // namespace

void ensureTagSchema(Store &store)
{
    store.execute("CREATE TABLE IF NOT EXISTS doc_tags(id INTEGER PRIMARY KEY AUTOINCREMENT,"
                  " document INTEGER NOT NULL, scope INTEGER NOT NULL, position INTEGER NOT NULL,"
                  " tag INTEGER NOT NULL, tlv BLOB NOT NULL)");
}

bool isDocumentOpen(Store &store)
{
    return store.intValue(key::openDocumentNumber, 0) != 0 || store.intValue(key::ecrMode, 0) == kModeDocumentOpen;
}

qint64 openDocumentNumber(Store &store) { return store.intValue(key::openDocumentNumber, 0); }

int currentPosition(Store &store) { return int(store.intValue(kOperationCount, 0)); }

bool encodeTagValue(int type, const TagValue &v, QByteArray *out)
{
    if (!isKnownType(type))
        return false;
    quint32 bits = 0;
    switch (static_cast<TagType>(type)) {
    case TagType::Byte:
        if (v.intValue < 0 || v.intValue > 0xFF)
            return false;
        *out = littleEndian(quint64(v.intValue), 1);
        return true;
    case TagType::UInt16:
        if (v.intValue < 0 || v.intValue > 0xFFFF)
            return false;
        *out = littleEndian(quint64(v.intValue), 2);
        return true;
    case TagType::UInt32:
        if (!asUInt32(v.intValue, &bits))
            return false;
        *out = littleEndian(bits, 4);
        return true;
    case TagType::BitField:
        return asUInt32(v.intValue, &bits) && encodeNumber(bits, v.length, 4, out);
    case TagType::VLN:
        return encodeVln(v.vln, v.length, out);
    case TagType::FVLN:
    case TagType::FVLNAlt:
        return encodeFvln(v.fvln, v.length, out);
    case TagType::UnixTime:
        return encodeUnixTime(v.dateTime, out);
    case TagType::String:
        *out = StringToCp866(v.text); // fiscal data texts are in code page 866
        return out->size() <= kMaxValueLength;
    case TagType::STLV:
        *out = v.bytes;
        return out->size() <= kMaxValueLength && TlvCodec::isSequence(*out);
    case TagType::ByteArray:
        *out = v.bytes;
        return out->size() <= kMaxValueLength;
    }
    return false;
}

bool makeTlv(int tag, const QByteArray &value, QByteArray *out) { return TlvCodec::encode(tag, value, out); }

int sendTag(Store &store, TagScope scope, int tag, int type, const TagValue &value)
{
    if (!isDocumentOpen(store))
        return kResultTagNoDocument;
    QByteArray bytes, tlv;
    if (!encodeTagValue(type, value, &bytes) || !makeTlv(tag, bytes, &tlv))
        return kResultTagBadValue;
    keep(store, scope, tag, tlv);
    return 0;
}

int sendEncoded(Store &store, TagScope scope, const QByteArray &tlvs)
{
    if (!isDocumentOpen(store))
        return kResultTagNoDocument;
    if (tlvs.isEmpty() || !TlvCodec::isSequence(tlvs))
        return kResultTagBadValue;
    qsizetype pos = 0;
    while (pos < tlvs.size()) {
        const auto b = [&](qsizetype i) { return quint32(static_cast<quint8>(tlvs[pos + i])); };
        const int tag = int(b(0) | (b(1) << 8));
        const qsizetype length = qsizetype(b(2) | (b(3) << 8));
        if (tag < 1)
            return kResultTagBadValue;
        keep(store, scope, tag, tlvs.mid(pos, 4 + length));
        pos += 4 + length;
    }
    return 0;
}

int beginComposite(Store &store, int tag)
{
    if (tag < 1 || tag > kMaxTag)
        return kResultTagBadValue;
    // A composite left unsent (its sender failed half-way) is dropped: the new one starts clean.
    store.setValue(kCompositeTag, tag);
    store.setValue(kCompositeBody, QByteArray());
    return 0;
}

int addToComposite(Store &store, int tag, int type, const TagValue &value)
{
    if (store.intValue(kCompositeTag, 0) == 0)
        return kResultTagNoComposite;
    QByteArray bytes, tlv;
    if (!encodeTagValue(type, value, &bytes) || !makeTlv(tag, bytes, &tlv))
        return kResultTagBadValue;
    const QByteArray body = store.value(kCompositeBody).toByteArray() + tlv;
    if (body.size() > kMaxValueLength)
        return kResultTagBadValue;
    store.setValue(kCompositeBody, body);
    return 0;
}

int sendComposite(Store &store, TagScope scope, int tag)
{
    if (!isDocumentOpen(store))
        return kResultTagNoDocument;
    if (tag < 1 || store.intValue(kCompositeTag, 0) != tag)
        return kResultTagNoComposite;
    QByteArray tlv;
    if (!makeTlv(tag, store.value(kCompositeBody).toByteArray(), &tlv))
        return kResultTagBadValue;
    keep(store, scope, tag, tlv);
    clearComposite(store);
    return 0;
}

QList<KeptTag> keptTags(Store &store, qint64 document)
{
    QList<KeptTag> tags;
    Statement &s = store.statement("SELECT scope, position, tag, tlv FROM doc_tags WHERE document = ? ORDER BY id");
    s.bind(1, document);
    while (s.step()) {
        KeptTag t;
        t.document = document;
        t.scope = s.column(0).toInt() == int(TagScope::Position) ? TagScope::Position : TagScope::Document;
        t.position = s.column(1).toInt();
        t.tag = s.column(2).toInt();
        t.tlv = s.column(3).toByteArray();
        tags << t;
    }
    return tags;
}

void dropKeptTags(Store &store, qint64 document)
{
    store.statement("DELETE FROM doc_tags WHERE document = ?").bind(1, document).exec();
    clearComposite(store);
}

} // namespace emu
