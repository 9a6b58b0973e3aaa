/*
 * Builds and checks registration numbers. RNMCheckValue zero-fills the three parts, keeps the low
 * byte of each character and takes Crc16CcittFalse of those bytes. MakeRNM appends that value,
 * filled to six digits, to the filled ordinal. IsValidRNM rebuilds the number from the first ten
 * characters and compares the result.
 */
#include "common/RNMUtil.h"

#include "common/Checksums.h"

#include <QByteArray>

namespace {
constexpr int kOrdinalWidth = 10;
constexpr int kINNWidth = 12;
constexpr int kSerialWidth = 20;
constexpr int kCheckWidth = 6;
} // namespace

QString ZeroFill(const QString &Text, int Width)
{
    return Text.size() >= Width ? Text : QString(Width - Text.size(), QLatin1Char('0')) + Text;
}

quint16 RNMCheckValue(const QString &Ordinal, const QString &INN, const QString &Serial)
{
    const QString text = ZeroFill(Ordinal, kOrdinalWidth) + ZeroFill(INN, kINNWidth) + ZeroFill(Serial, kSerialWidth);
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = static_cast<char>(text[i].unicode() & 0xFF);
    return Crc16CcittFalse(bytes);
}

QString MakeRNM(const QString &Ordinal, const QString &INN, const QString &Serial)
{
    return ZeroFill(Ordinal, kOrdinalWidth) + ZeroFill(QString::number(RNMCheckValue(Ordinal, INN, Serial)), kCheckWidth);
}

bool IsValidRNM(const QString &RNM, const QString &INN, const QString &Serial)
{
    return MakeRNM(RNM.left(kOrdinalWidth), INN, Serial) == RNM;
}
