/*
 * Encodes and decodes fiscal TLV data, where each value is framed as a two-byte little-endian tag,
 * a two-byte little-endian length and the value bytes. TlvWriter appends framed values to FData
 * and clears FOk when one does not fit, yet keeps appending the values after it. TlvReader::parse
 * walks a buffer with parseInto, recursing into values whose tag the fiscal dictionary types as
 * STLV, and findIn searches the resulting tree depth-first. The TlvCodec helpers give both sides
 * the same byte layouts.
 */
#include "common/FiscalTlv.h"

#include "common/CodePage.h"
#include "common/FiscalTagDictionary.h"

#include <QTimeZone>
#include <cmath>

namespace {

// Bounds recursion into nested STLV values, so deeply nested input fails the parse instead of
// exhausting the stack.
constexpr int kMaxDepth = 16;
constexpr int kMaxFvlnDecimals = 8;
// Decimals that QString::number keeps when a double becomes FVLN digits; anything finer is rounded
// away.
constexpr int kMaxFloatDecimals = 6;

using TlvCodec::bytesNeeded;
using TlvCodec::littleEndian;

// Appends each TLV of Data to Out and returns false at the first header cut short or length
// running past the end. Example: bytes 02 01 03 00 AA BB CC give tag 0x0102 with a three-byte
// value.
bool parseInto(const QByteArray &Data, int Depth, QList<TlvNode> *Out)
{
    if (Depth > kMaxDepth)
        return false;
    qsizetype pos = 0;
    // Reads bytes unsigned, so a byte of 0x80 or more does not sign-extend into the tag or length.
    const auto byteAt = [&Data](qsizetype i) { return quint32(static_cast<quint8>(Data[i])); };
    while (pos < Data.size()) {
        if (Data.size() - pos < 4)
            return false;
        TlvNode node;
        node.tag = int(byteAt(pos) | (byteAt(pos + 1) << 8));
        const qsizetype length = qsizetype(byteAt(pos + 2) | (byteAt(pos + 3) << 8));
        pos += 4;
        if (Data.size() - pos < length)
            return false;
        node.value = Data.mid(pos, length);
        pos += length;
        // Only tags typed STLV are split into children. An unknown tag stays a leaf with its raw
        // value. A composite whose value is not a whole TLV sequence fails the parse of its
        // parent.
        const FiscalTagInfo *info = FindFiscalTag(node.tag);
        if (info && info->type == FiscalTagType::STLV) {
            node.composite = true;
            if (!parseInto(node.value, Depth + 1, &node.children))
                return false;
        }
        Out->append(std::move(node));
    }
    return true;
}

// Pre-order search: a node is tested before its children, and the children of an earlier node are
// tested before any later sibling.
const TlvNode *findIn(const QList<TlvNode> &Nodes, int Tag)
{
    for (const TlvNode &n : Nodes) {
        if (n.tag == Tag)
            return &n;
        if (const TlvNode *inner = findIn(n.children, Tag))
            return inner;
    }
    return nullptr;
}

} // namespace

namespace TlvCodec {

QByteArray littleEndian(quint64 Value, int Bytes)
{
    // Bytes past the eighth are zero, which keeps every shift below 64 bits. Example: 0x0102 in 3
    // bytes gives 02 01 00.
    QByteArray out(Bytes, Qt::Uninitialized);
    for (int i = 0; i < Bytes; ++i)
        out[i] = static_cast<char>(i < 8 ? (Value >> (8 * i)) & 0xFF : 0);
    return out;
}

int bytesNeeded(quint64 Value)
{
    int n = 1;
    // Zero still takes one byte; 0xFF needs 1 byte and 0x100 needs 2.
    while (n < 8 && (Value >> (8 * n)) != 0)
        ++n;
    return n;
}

bool fvlnDigits(double Value, quint64 *Digits, int *Decimals)
{
    if (!std::isfinite(Value) || Value < 0 || Value >= 1e12)
        return false;
    QString text = QString::number(Value, 'f', kMaxFloatDecimals);
    // Example: 1.5 prints as "1.500000" and sheds zeros to "1.5", giving Decimals 1 and Digits 15.
    // The loop stops at the point, so 100.0 keeps "100" and ends with Decimals 0.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    *Decimals = point < 0 ? 0 : int(text.size() - point - 1);
    text.remove(QLatin1Char('.'));
    bool ok = false;
    *Digits = text.toULongLong(&ok);
    return ok;
}

bool encode(int Tag, const QByteArray &Value, QByteArray *Out)
{
    // Tag and length each take two bytes, hence the 0xFFFF bounds; tag 0 is refused.
    if (Tag < 1 || Tag > 0xFFFF || Value.size() > kMaxTlvValueLength)
        return false;
    *Out = littleEndian(quint64(Tag), 2) + littleEndian(quint64(Value.size()), 2) + Value;
    return true;
}

bool isSequence(const QByteArray &Data)
{
    qsizetype pos = 0;
    while (pos < Data.size()) {
        if (Data.size() - pos < 4)
            return false;
        // Same framing check as parseInto, but without the dictionary and without looking inside
        // values.
        const qsizetype length = qsizetype(quint8(Data[pos + 2]) | (quint32(quint8(Data[pos + 3])) << 8));
        pos += 4;
        if (Data.size() - pos < length)
            return false;
        pos += length;
    }
    return true;
}

} // namespace TlvCodec

quint32 FiscalUnixTime(const QDateTime &LocalMoment)
{
    // Reads the wall-clock date and time as if they were UTC. Moments before 1970 clamp to 0, and
    // those past 32 bits clamp to 0xFFFFFFFF.
    const qint64 seconds = QDateTime(LocalMoment.date(), LocalMoment.time(), QTimeZone::utc()).toSecsSinceEpoch();
    return seconds < 0 ? 0 : static_cast<quint32>(std::min<qint64>(seconds, 0xFFFFFFFFLL));
}

TlvWriter &TlvWriter::add(int Tag, const QByteArray &Value)
{
    QByteArray tlv;
    // A value that cannot be framed is left out and only FOk records it, so data() stays a whole
    // sequence without that value.
    if (TlvCodec::encode(Tag, Value, &tlv))
        FData += tlv;
    else
        FOk = false;
    return *this;
}

TlvWriter &TlvWriter::addByte(int Tag, quint8 Value) { return add(Tag, littleEndian(Value, 1)); }
TlvWriter &TlvWriter::addUInt16(int Tag, quint16 Value) { return add(Tag, littleEndian(Value, 2)); }
TlvWriter &TlvWriter::addUInt32(int Tag, quint32 Value) { return add(Tag, littleEndian(Value, 4)); }
TlvWriter &TlvWriter::addVln(int Tag, quint64 Value) { return add(Tag, littleEndian(Value, bytesNeeded(Value))); }

TlvWriter &TlvWriter::addAmount(int Tag, qint64 Currency)
{
    if (Currency < 0) {
        FOk = false;
        return *this;
    }
    // Adding 50 before dividing rounds halves up: 12349 gives 123 and 12350 gives 124.
    return addVln(Tag, static_cast<quint64>((Currency + 50) / 100));
}

TlvWriter &TlvWriter::addFvln(int Tag, quint64 Digits, int Decimals)
{
    if (Decimals < 0 || Decimals > kMaxFvlnDecimals) {
        FOk = false;
        return *this;
    }
    // Example: Digits 1500 with Decimals 3 is written as 03 DC 05.
    return add(Tag, littleEndian(quint64(Decimals), 1) + littleEndian(Digits, bytesNeeded(Digits)));
}

TlvWriter &TlvWriter::addFvln(int Tag, double Value)
{
    quint64 digits = 0;
    int decimals = 0;
    if (!TlvCodec::fvlnDigits(Value, &digits, &decimals)) {
        FOk = false;
        return *this;
    }
    return addFvln(Tag, digits, decimals);
}

TlvWriter &TlvWriter::addBits(int Tag, quint32 Mask, int Bytes)
{
    // The mask must fit the width: with Bytes 2, 0xFFFF passes and 0x10000 fails.
    if (Bytes < 1 || Bytes > 4 || (Bytes < 4 && (Mask >> (8 * Bytes)) != 0)) {
        FOk = false;
        return *this;
    }
    return add(Tag, littleEndian(Mask, Bytes));
}

TlvWriter &TlvWriter::addTime(int Tag, const QDateTime &LocalMoment)
{
    return add(Tag, littleEndian(FiscalUnixTime(LocalMoment), 4));
}

TlvWriter &TlvWriter::addString(int Tag, const QString &Text) { return add(Tag, StringToCp866(Text)); }
TlvWriter &TlvWriter::addBytes(int Tag, const QByteArray &Value) { return add(Tag, Value); }

TlvWriter &TlvWriter::addStlv(int Tag, const TlvWriter &Children)
{
    // A failed child writer fails the parent as well, and the joined children must still fit 65535
    // bytes.
    if (!Children.ok()) {
        FOk = false;
        return *this;
    }
    return add(Tag, Children.data());
}

TlvWriter &TlvWriter::addEncoded(const QByteArray &Tlvs)
{
    // Appended only when the bytes parse as whole TLVs, including composites the dictionary knows,
    // so the framing of the values that follow stays intact.
    if (!TlvReader::parse(Tlvs)) {
        FOk = false;
        return *this;
    }
    FData += Tlvs;
    return *this;
}

const TlvNode *TlvNode::find(int Tag) const { return findIn(children, Tag); }

namespace TlvReader {

std::optional<QList<TlvNode>> parse(const QByteArray &Data)
{
    QList<TlvNode> nodes;
    // parseInto may have appended nodes before failing; returning nullopt drops them.
    if (!parseInto(Data, 0, &nodes))
        return std::nullopt;
    return nodes;
}

const TlvNode *find(const QList<TlvNode> &Nodes, int Tag) { return findIn(Nodes, Tag); }

quint64 toUInt(const QByteArray &Value)
{
    quint64 v = 0;
    // Reads at most eight bytes, least significant first; an empty value gives 0.
    for (qsizetype i = 0; i < Value.size() && i < 8; ++i)
        v |= quint64(static_cast<quint8>(Value[i])) << (8 * i);
    return v;
}

QString toString(const QByteArray &Value) { return Cp866ToString(Value); }

QDateTime toTime(const QByteArray &Value)
{
    // Reverses FiscalUnixTime: the UTC date and time become a local QDateTime with the same
    // reading.
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(qint64(toUInt(Value.left(4))), QTimeZone::utc());
    return QDateTime(utc.date(), utc.time());
}

QString fvlnText(const QByteArray &Value)
{
    if (Value.size() < 2)
        return {};
    const int decimals = static_cast<quint8>(Value[0]);
    QString digits = QString::number(toUInt(Value.mid(1)));
    // A decimal count above 20 is treated as none, so the bare digits are returned.
    if (decimals == 0 || decimals > 20)
        return digits;
    // Pads so that a digit precedes the point: digits "5" with 3 decimals become "0005", then
    // "0.005".
    if (digits.size() <= decimals)
        digits = QString(decimals - digits.size() + 1, QLatin1Char('0')) + digits;
    return digits.left(digits.size() - decimals) + QLatin1Char('.') + digits.right(decimals);
}

} // namespace TlvReader
