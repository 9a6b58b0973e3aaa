/*
 * Converts between bytes, hexadecimal text and little-endian integers; the string forms are thin
 * wrappers that route 8-bit text through the code page 1251 helpers. HexToBytes reads one
 * character at a time, keeps a trimmed running token and decodes it with tokenToByte, which relies
 * on HexDigitValue.
 */
#include "common/BinUtils.h"

#include "common/CodePage.h"

#include <cmath>

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// Delphi's Trim: drops leading and trailing characters with codes of 32 and below.
QString delphiTrim(const QString &s)
{
    qsizetype b = 0, e = s.size();
    // Codes of 32 and below cover blanks, tabs and line ends; an all-blank string gives an empty
    // result.
    while (b < e && s.at(b).unicode() <= ' ')
        ++b;
    while (e > b && s.at(e - 1).unicode() <= ' ')
        --e;
    return s.mid(b, e - b);
}

// Reads a token of one or two characters as a hexadecimal byte; false when it is not one.
bool tokenToByte(const QString &token, quint8 *byte)
{
    int v = 0;
    for (QChar c : token) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return false;
        // Callers pass only one- or two-character tokens, so v stays within 0..255 before the
        // cast.
        v = v * 16 + d;
    }
    *byte = static_cast<quint8>(v);
    return true;
}

} // namespace

int HexDigitValue(QChar Ch)
{
    const char16_t u = Ch.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

QString BytesToHex(const QByteArray &Bytes)
{
    QString out;
    out.reserve(Bytes.size() * 3);
    for (qsizetype i = 0; i < Bytes.size(); ++i) {
        const auto b = static_cast<quint8>(Bytes[i]);
        if (i > 0)
            out += QLatin1Char(' ');
        out += QLatin1Char(kHexDigits[b >> 4]);
        out += QLatin1Char(kHexDigits[b & 15]);
    }
    return out;
}

QByteArray HexToBytes(const QString &Text)
{
    QByteArray out;
    QString token;
    for (QChar c : Text) {
        // Trimming removes the blank just added, so a blank only ends a waiting one-digit token;
        // other control characters are trimmed away without splitting, so "1\t2" reads as the
        // single byte 12h.
        token = delphiTrim(token + c);
        if (!token.isEmpty() && (token.size() == 2 || c == QLatin1Char(' '))) {
            quint8 b = 0;
            if (!tokenToByte(token, &b))
                return out;
            out.append(static_cast<char>(b));
            token.clear();
        }
    }
    // A single digit left at the end is one byte ("F" gives 0Fh); a non-hexadecimal one is
    // dropped.
    if (token.size() == 1) {
        quint8 b = 0;
        if (tokenToByte(token, &b))
            out.append(static_cast<char>(b));
    }
    return out;
}

QString StrToHex(const QString &Bytes)
{
    return BytesToHex(StringToCp1251(Bytes));
}

QString StrToHex(const QByteArray &Bytes)
{
    return BytesToHex(Bytes);
}

QString HexToStr(const QString &Text)
{
    return Cp1251ToString(HexToBytes(Text));
}

QString BytesToString(const QByteArray &Bytes)
{
    return Cp1251ToString(Bytes);
}

QByteArray StringToBytes(const QString &Text)
{
    return StringToCp1251(Text);
}

qint64 BinToInt(const QByteArray &Data, int Pos, int Size)
{
    // Size is checked against what remains from Pos, so Pos 2 with Size 3 on 4 bytes passes and
    // Size 4 fails; a negative Size passes and gives 0.
    if (Pos < 1 || Pos > Data.size() || Size > Data.size() - (Pos - 1))
        return 0;
    const int count = Size < 0 ? 0 : (Size > 8 ? 8 : Size);
    quint64 v = 0;
    for (int i = 0; i < count; ++i)
        v |= static_cast<quint64>(static_cast<quint8>(Data[Pos - 1 + i])) << (8 * i);
    return static_cast<qint64>(v);
}

qint64 BinToInt(const QString &Data, int Pos, int Size)
{
    return BinToInt(StringToCp1251(Data), Pos, Size);
}

QString IntToBin(qint64 Value, int Size)
{
    if (Size < 1 || Size > 8)
        return QString();
    const auto v = static_cast<quint64>(Value);
    QByteArray out(Size, Qt::Uninitialized);
    for (int i = 0; i < Size; ++i)
        out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return Cp1251ToString(out);
}

QString Int64ToStr(qint64 Value)
{
    return QString::number(Value);
}

void SetBit(quint8 &B, int Bit)
{
    if (Bit >= 0 && Bit < 8)
        B = static_cast<quint8>(B | (1u << Bit));
}

bool TestBit(qint64 Value, int Bit)
{
    if (Bit < 0 || Bit > 63)
        return false;
    return ((static_cast<quint64>(Value) >> Bit) & 1u) != 0;
}

double ExRound(double Step, double Value)
{
    const bool negative = Value < 0;
    // The 0.00001 nudge lets a quotient just under a whole number, like 0.3/0.1, truncate to it; l
    // adds one step when the remainder exceeds 0.49999, so 0.124 with step 0.01 gives 12 steps,
    // that is 0.12.
    const double h = std::trunc(negative ? (Value - 0.00001) / Step : (Value + 0.00001) / Step);
    const double l = std::fabs(Value / Step - h) > 0.49999 ? 1.0 : 0.0;
    return negative ? Step * (h - l) : Step * (h + l);
}
