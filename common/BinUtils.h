#pragma once
// Unit BinUtils: bytes, hexadecimal text and bits.
//
// "8-bit text" (QString) holds one character per byte through code page 1251 (see CodePage.h);
// byte arrays are QByteArray.

#include <QByteArray>
#include <QString>

#include <concepts>
#include <type_traits>

// Each byte as two upper-case hexadecimal digits, single blanks between bytes, none at the end
// ("01 A2 FF").
QString StrToHex(const QString &Bytes);
// The same for a byte array (so a QByteArray is never read as UTF-8 text on the way).
QString StrToHex(const QByteArray &Bytes);
// The inverse, tolerant of spacing: "01 A2 FF", "01A2FF" and "1 A2 F" each give 3 bytes. The
// first token that is not hexadecimal ends the conversion; the bytes decoded so far are the
// result (no error).
QString HexToStr(const QString &Text);
// The same two on byte arrays.
QString BytesToHex(const QByteArray &Bytes);
QByteArray HexToBytes(const QString &Text);
// The value of a hexadecimal digit (either case); -1 for any other character.
int HexDigitValue(QChar Ch);
// 1:1 copy between a byte array and 8-bit text.
QString BytesToString(const QByteArray &Bytes);
QByteArray StringToBytes(const QString &Text);
// Size bytes of Data from 1-based Pos, little-endian. 0 when Pos < 1, Pos is past the end, or
// fewer than Size bytes remain; at most 8 bytes are read.
qint64 BinToInt(const QByteArray &Data, int Pos, int Size);
qint64 BinToInt(const QString &Data, int Pos, int Size);
// The low Size bytes of Value, little-endian, as 8-bit text; empty unless Size is 1 to 8.
QString IntToBin(qint64 Value, int Size);
// Decimal text.
QString Int64ToStr(qint64 Value);
// Sets bit Bit (0 = lowest) of B; a bit outside 0..7 changes nothing.
void SetBit(quint8 &B, int Bit);
// True when bit Bit of Value is set; false for a bit outside 0..63.
bool TestBit(qint64 Value, int Bit);
// The smaller integer (both arguments signed, or both unsigned).
template <std::integral A, std::integral B>
    requires(std::is_signed_v<A> == std::is_signed_v<B>)
constexpr std::common_type_t<A, B> Min(A a, B b)
{
    using C = std::common_type_t<A, B>;
    return static_cast<C>(a) < static_cast<C>(b) ? static_cast<C>(a) : static_cast<C>(b);
}
// Value rounded to a multiple of Step, the halfway case away from zero
// (ExRound(0.01, 0.125) = 0.13, ExRound(0.01, -0.125) = -0.13).
double ExRound(double Step, double Value);
