#pragma once
// Fiscal data as TLV: each value is its tag (u16 LE), its length (u16 LE) and its bytes; a
// composite value (STLV) is itself a sequence of TLVs.
//
// Value types (the numbers are the TagType codes of the driver's tag commands):
//   Byte 0       one byte
//   UInt16 1     two bytes, little-endian
//   UInt32 2     four bytes, little-endian
//   VLN 3        a whole number in as many little-endian bytes as it needs (amounts in kopecks)
//   BitField 5   a mask of one to four bytes, little-endian
//   UnixTime 6   four bytes, seconds since 1970-01-01 of the local date and time counted as UTC
//   String 7     code page 866 text
//   STLV 8       a sequence of TLVs
//   ByteArray 9  raw bytes
//   FVLN 11      one byte with the position of the decimal point, then the digits as a whole
//                number in as many little-endian bytes as it needs
//
// TlvWriter composes a sequence; TlvReader::parse takes one apart (composite tags of the
// dictionary, FiscalTagDictionary.h, are parsed into their children). Neither ever reads or
// writes past its data: a value that does not fit its type or the 65535-byte limit marks the
// writer failed, and malformed input makes the parse fail.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

enum class FiscalTagType : int {
    Byte = 0,
    UInt16 = 1,
    UInt32 = 2,
    VLN = 3,
    BitField = 5,
    UnixTime = 6,
    String = 7,
    STLV = 8,
    ByteArray = 9,
    FVLN = 11,
};

constexpr int kMaxTlvValueLength = 0xFFFF;

// The pieces values are made of, shared by the writer below and the register's tag commands.
namespace TlvCodec {
// Value in Bytes little-endian bytes (its low bytes when it needs more).
QByteArray littleEndian(quint64 Value, int Bytes);
// How many bytes Value needs (1..8).
int bytesNeeded(quint64 Value);
// A decimal number as its digits and the count of its decimals (at most 6, trailing zeros
// dropped); false for a negative, non-finite or too large (1e12 or more) value.
bool fvlnDigits(double Value, quint64 *Digits, int *Decimals);
// One TLV; false when the tag is not 1..65535 or the value is longer than 65535 bytes.
bool encode(int Tag, const QByteArray &Value, QByteArray *Out);
// True when Data is a sequence of whole TLVs (their values are not looked into).
bool isSequence(const QByteArray &Data);
} // namespace TlvCodec

class TlvWriter {
public:
    TlvWriter &addByte(int Tag, quint8 Value);
    TlvWriter &addUInt16(int Tag, quint16 Value);
    TlvWriter &addUInt32(int Tag, quint32 Value);
    // A whole number in as few bytes as it needs (at least one).
    TlvWriter &addVln(int Tag, quint64 Value);
    // An amount in the driver's currency (ten-thousandths), as a VLN of kopecks rounded half
    // away from zero. A negative amount marks the writer failed.
    TlvWriter &addAmount(int Tag, qint64 Currency);
    // A decimal number: Digits with Decimals digits after the point (0..8).
    TlvWriter &addFvln(int Tag, quint64 Digits, int Decimals);
    // The same from a floating-point value, with at most 6 decimals; a negative or non-finite
    // value marks the writer failed.
    TlvWriter &addFvln(int Tag, double Value);
    // A mask in Bytes bytes (1..4).
    TlvWriter &addBits(int Tag, quint32 Mask, int Bytes);
    TlvWriter &addTime(int Tag, const QDateTime &LocalMoment);
    TlvWriter &addString(int Tag, const QString &Text);
    TlvWriter &addBytes(int Tag, const QByteArray &Value);
    TlvWriter &addStlv(int Tag, const TlvWriter &Children);
    // TLVs encoded elsewhere (tags the driver sent), appended as they are.
    TlvWriter &addEncoded(const QByteArray &Tlvs);

    QByteArray data() const { return FData; }
    bool isEmpty() const { return FData.isEmpty(); }
    // False when a value did not fit (then data() lacks it).
    bool ok() const { return FOk; }

private:
    TlvWriter &add(int Tag, const QByteArray &Value);
    QByteArray FData;
    bool FOk = true;
};

// One parsed TLV.
struct TlvNode {
    int tag = 0;
    QByteArray value;
    QList<TlvNode> children; // composite tags of the dictionary
    bool composite = false;

    // The first child (or, for a sequence, the first node) with this tag, searched depth-first.
    const TlvNode *find(int Tag) const;
};

namespace TlvReader {
// The TLVs of Data; none when the data is not a whole sequence of TLVs (or nests deeper than
// 16 levels).
std::optional<QList<TlvNode>> parse(const QByteArray &Data);
// The first node with this tag in the sequence, searched depth-first; null when there is none.
const TlvNode *find(const QList<TlvNode> &Nodes, int Tag);

// Values of a node, read as the given type (shorter values read as far as they go).
quint64 toUInt(const QByteArray &Value);            // Byte, UInt16, UInt32, VLN, BitField
QString toString(const QByteArray &Value);          // code page 866
QDateTime toTime(const QByteArray &Value);          // the local date and time written as UTC
// An FVLN as text with its decimals ("1.500"); empty when the value is shorter than 2 bytes.
QString fvlnText(const QByteArray &Value);
} // namespace TlvReader

// Local date and time counted as seconds since 1970 as if they were UTC.
quint32 FiscalUnixTime(const QDateTime &LocalMoment);
