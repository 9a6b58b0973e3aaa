#pragma once
// The value of a fiscal data tag as the driver's tag commands give it (TagType and the value
// properties), and its encoding into the bytes of a TLV. The register encodes what the driver
// sends with it, and the driver encodes a tag locally with the same rules (GetTagAsTLV).

#include "common/FiscalTlv.h"

#include <QByteArray>
#include <QString>

// TagType codes of the tag commands.
enum class TagValueType : int {
    Byte = 0,
    UInt16 = 1,
    UInt32 = 2,
    VLN = 3,      // whole number, TagValueLength bytes (or as few as it needs)
    FVLNAlt = 4,  // taken as FVLN
    BitField = 5, // TagValueLength bytes (or as few as it needs), at most 4
    UnixTime = 6, // seconds since 1970-01-01 UTC, 4 bytes
    String = 7,   // code page 866
    STLV = 8,     // the already encoded sub-tags, from TagValueBin
    ByteArray = 9,
    FVLN = 11,    // decimal point position byte, then the digits as a whole number
};

// The value properties of a tag command; the type says which one counts.
struct TagValue {
    qint64 intValue = 0;    // TagValueInt
    QString text;           // TagValueStr
    double dateTime = 0;    // TagValueDateTime (days since 1899-12-30)
    QString vln;            // TagValueVLN, decimal digits
    int length = 0;         // TagValueLength; 0 = as few bytes as the value needs
    double fvln = 0;        // TagValueFVLND
    QByteArray bytes;       // TagValueBin, one byte per character
};

constexpr int kMaxTagNumber = 0xFFFF;
constexpr int kMaxTagValueLength = kMaxTlvValueLength;

// The value bytes of a tag of this type; false when the type is unknown or the value does not
// fit the type.
bool encodeTagValue(int type, const TagValue &value, QByteArray *out);
// One TLV; false when the tag number is not 1..65535 or the value is longer than 65535 bytes.
bool makeTlv(int tag, const QByteArray &value, QByteArray *out);
