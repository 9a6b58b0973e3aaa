/*
 * Small conversions shared by the driver: bytes to hexadecimal text, code page 866 bytes to 1251,
 * user-entered amounts to Currency, and the device's one-byte TCP port code. It also gives
 * fallback texts for empty fields. The QString overloads convert to the 1251 byte form, one byte
 * per character, and then reuse the byte overloads.
 */
#include "common/untUtil.h"

#include "common/CodePage.h"
#include "common/CommonTexts.h"
#include "common/StrictConvert.h"

#include <cmath>

namespace {
constexpr double kMaxSumm = 10995116277.0;
constexpr qsizetype kMaxIntStrLength = 1024;
const char kHexDigits[] = "0123456789ABCDEF";
} // namespace

QString StrToHex(const QString &Bytes, bool Spaced)
{
    return StrToHex(StringToCp1251(Bytes), Spaced);
}

QString StrToHex(const QByteArray &bytes, bool Spaced)
{
    QString out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        const auto b = static_cast<quint8>(c);
        // The high nibble comes first, so byte 0xA2 gives 'A' then '2'. The reserve covers the
        // spaced case of three characters per byte.
        out += QLatin1Char(kHexDigits[b >> 4]);
        out += QLatin1Char(kHexDigits[b & 15]);
        if (Spaced)
            out += QLatin1Char(' ');
    }
    return out;
}

QString GetBitStr(qint64 Value, int Bit)
{
    return BoolToYesNo(TestBit(Value, Bit));
}

QString GetINN(const QString &Text)
{
    return Text.isEmpty() ? CommonText(CommonTexts::NotSet) : Text;
}

QString GetRNM(const QString &Text)
{
    return Text.isEmpty() ? CommonText(CommonTexts::NotSet) : Text;
}

QString GetSerialNumber(const QString &Text)
{
    return Text.isEmpty() ? CommonText(CommonTexts::NotEntered) : Text;
}

void CheckIntStr(const QString &Text, const QString &FieldName)
{
    if (Text.size() > kMaxIntStrLength)
        throw EConvertError(QStringLiteral("%1 \"%2\"").arg(CommonText(CommonTexts::InvalidFieldValue), FieldName));
}

Currency GetSumm(const QString &Text, const QString &FieldName)
{
    QString s = Text;
    // The comma becomes a point and blanks are dropped before parsing, so "1 234,5" is parsed as
    // 1234.5.
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    s.remove(QLatin1Char(' '));
    double value = 0;
    bool ok = ParseDecimalC(s, &value) && value <= kMaxSumm && value >= -kMaxSumm;
    Currency result = 0;
    if (ok) {
        // The value is rounded to hundredths and then scaled to ten-thousandths, so 1234.5 becomes
        // 12345000. The isfinite check guards the cast to Currency below.
        const double rounded = ExRound(0.01, value) * 10000.0;
        ok = std::isfinite(rounded);
        if (ok)
            result = static_cast<Currency>(std::llround(rounded));
    }
    if (!ok)
        throw EConvertError(QStringLiteral("%1\r\n\"%2\"").arg(CommonText(CommonTexts::InvalidFieldValue), FieldName));
    return result;
}

char Char866To1251(char C)
{
    return static_cast<char>(Cp866ByteTo1251(static_cast<quint8>(C)));
}

QByteArray Str866To1251(const QByteArray &Text)
{
    // The output has the same length as the input, and each byte is recoded on its own.
    QByteArray out(Text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < Text.size(); ++i)
        out[i] = Char866To1251(Text[i]);
    return out;
}

QString Str866To1251(const QString &Text)
{
    return Cp1251ToString(Str866To1251(StringToCp1251(Text)));
}

int DecodeTCPPort(int Code)
{
    const auto c = static_cast<unsigned>(Code) & 0xFFu;
    // The low nibble is kept, bits 4 and 5 are always set, and the high nibble moves to bits
    // 12..15. For example, 0x70 gives 0 | 48 | 28672 = 28720.
    return static_cast<int>((c & 15u) | 48u | ((c >> 4) << 12));
}

int EncodeTCPPort(int Port)
{
    const auto p = static_cast<unsigned>(Port);
    // This reverses the decoding: bits 12..15 go back to the high nibble, the low nibble is kept,
    // and bits 4..11 are dropped, so 28720 gives 0x70.
    return static_cast<int>((((p >> 12) << 4) & 255u) | (p & 15u));
}
