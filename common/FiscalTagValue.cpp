/*
 * Turns a tag command's value properties into the bytes of one TLV value, checking each type's
 * range and length. encodeTagValue rejects unknown type codes, then dispatches on the type:
 * fixed-width integers, variable-length numbers through encodeNumber, decimal FVLN values, dates
 * as Unix seconds, strings re-encoded to code page 866, and prebuilt byte blocks. makeTlv wraps
 * value bytes with their tag through TlvCodec.
 */
#include "common/FiscalTagValue.h"

#include "common/CodePage.h"
#include "common/FiscalTlv.h"

#include <cmath>
#include <limits>

namespace {

using TlvCodec::bytesNeeded;
using TlvCodec::littleEndian;

constexpr int kMaxValueLength = kMaxTagValueLength;
constexpr double kUnixEpochAsTDateTime = 25569.0; // 1970-01-01 in days since 1899-12-30
constexpr double kSecondsPerDay = 86400.0;

// Code 10 and any code outside 0..11 fall through the switch and are rejected, so a bad TagType
// never reaches encodeTagValue's dispatch.
bool isKnownType(int type)
{
    switch (static_cast<TagValueType>(type)) {
    case TagValueType::Byte:
    case TagValueType::UInt16:
    case TagValueType::UInt32:
    case TagValueType::VLN:
    case TagValueType::FVLNAlt:
    case TagValueType::BitField:
    case TagValueType::UnixTime:
    case TagValueType::String:
    case TagValueType::STLV:
    case TagValueType::ByteArray:
    case TagValueType::FVLN:
        return true;
    }
    return false;
}


// A whole number in `length` bytes (0: as few as it needs), at most maxBytes.
bool encodeNumber(quint64 value, int length, int maxBytes, QByteArray *out)
{
    const int needed = bytesNeeded(value);
    if (length == 0)
        length = needed;
    // A requested length shorter than the value needs, or longer than maxBytes, fails instead of
    // truncating or padding past the type's limit.
    if (length < needed || length > maxBytes)
        return false;
    *out = littleEndian(value, length);
    return true;
}

// The integer property as a 32-bit pattern: a negative 32-bit value stands for its bits.
bool asUInt32(qint64 v, quint32 *out)
{
    // Accepts -2147483648..4294967295; a negative value keeps its two's-complement bits, so -1
    // becomes 0xFFFFFFFF.
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<quint32>::max())
        return false;
    *out = static_cast<quint32>(static_cast<quint64>(v) & 0xFFFFFFFFu);
    return true;
}

bool encodeVln(const QString &digits, int length, QByteArray *out)
{
    // More than 20 digits cannot fit 64 bits, and the digit loop rejects signs and spaces that
    // toULongLong would accept.
    if (digits.isEmpty() || digits.size() > 20)
        return false;
    for (QChar ch : digits)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok);
    // A 20-digit text above the 64-bit maximum makes toULongLong fail, which ok catches.
    return ok && encodeNumber(value, length, 8, out);
}

// A decimal number: its decimal places (at most six), then its digits as a whole number. The
// length counts the decimal-places byte.
bool encodeFvln(double value, int length, QByteArray *out)
{
    quint64 digits = 0;
    int decimals = 0;
    // A length of 1 leaves no byte for the digits after the decimal-places byte, so it fails.
    if (!TlvCodec::fvlnDigits(value, &digits, &decimals) || length == 1)
        return false;
    QByteArray number;
    // The digits get length minus one bytes, and 0 still means as few as they need.
    if (!encodeNumber(digits, length == 0 ? 0 : length - 1, 8, &number))
        return false;
    *out = QByteArray(1, static_cast<char>(decimals)) + number;
    return true;
}

bool encodeUnixTime(double dateTime, QByteArray *out)
{
    if (!std::isfinite(dateTime))
        return false;
    // Days after the Unix epoch times seconds per day, rounded to a whole second: 25570.5 is 1.5
    // days, which gives 129600 seconds.
    const double seconds = std::round((dateTime - kUnixEpochAsTDateTime) * kSecondsPerDay);
    // Times before 1970, or beyond what four unsigned bytes hold, fail.
    if (!(seconds >= 0 && seconds <= double(std::numeric_limits<quint32>::max())))
        return false;
    *out = littleEndian(static_cast<quint64>(seconds), 4);
    return true;
}

} // namespace

bool encodeTagValue(int type, const TagValue &v, QByteArray *out)
{
    if (!isKnownType(type))
        return false;
    quint32 bits = 0;
    switch (static_cast<TagValueType>(type)) {
    case TagValueType::Byte:
        if (v.intValue < 0 || v.intValue > 0xFF)
            return false;
        *out = littleEndian(quint64(v.intValue), 1);
        return true;
    case TagValueType::UInt16:
        if (v.intValue < 0 || v.intValue > 0xFFFF)
            return false;
        *out = littleEndian(quint64(v.intValue), 2);
        return true;
    case TagValueType::UInt32:
        if (!asUInt32(v.intValue, &bits))
            return false;
        *out = littleEndian(bits, 4);
        return true;
    case TagValueType::BitField:
        // Unlike UInt32, a bit field may take fewer than four bytes.
        return asUInt32(v.intValue, &bits) && encodeNumber(bits, v.length, 4, out);
    case TagValueType::VLN:
        return encodeVln(v.vln, v.length, out);
    case TagValueType::FVLN:
    case TagValueType::FVLNAlt:
        return encodeFvln(v.fvln, v.length, out);
    case TagValueType::UnixTime:
        return encodeUnixTime(v.dateTime, out);
    case TagValueType::String:
        *out = StringToCp866(v.text); // fiscal data texts are in code page 866
        // The limit is checked on the code page 866 bytes, not on the QString's length.
        return out->size() <= kMaxValueLength;
    case TagValueType::STLV:
        *out = v.bytes;
        // STLV bytes must already parse as a TLV sequence.
        return out->size() <= kMaxValueLength && TlvCodec::isSequence(*out);
    case TagValueType::ByteArray:
        *out = v.bytes;
        return out->size() <= kMaxValueLength;
    }
    return false;
}

bool makeTlv(int tag, const QByteArray &value, QByteArray *out) { return TlvCodec::encode(tag, value, out); }
