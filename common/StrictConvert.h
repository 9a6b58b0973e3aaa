#pragma once
// Strict number parsing for page fields .
//
// One parser per width. Each accepts what the described toolkit's StrToInt accepted and nothing
// more: leading blanks, an optional sign, then decimal digits or a hexadecimal number with the
// prefix "$", "x", "X", "0x" or "0X"; no blanks inside or after, no other characters. Leading
// zeros are fine ("007" is 7, "-0" is 0). The value must fit the width (hexadecimal included;
// "$FFFFFFFF" is not -1 for a 32-bit field). Anything else raises EConvertError with the
// toolkit's conversion error text ("'%s' не является допустимым целым значением").
//
// None of these touches the process locale or the default QLocale.

#include "common/Errors.h"

#include <QString>
#include <QStringView>

qint32 StrToInt32Strict(const QString &Text);
quint32 StrToUInt32Strict(const QString &Text);
qint64 StrToInt64Strict(const QString &Text);
// Any range within 64 bits, e.g. a TCP port: StrToIntRangeStrict(text, 1, 65535).
qint64 StrToIntRangeStrict(const QString &Text, qint64 MinValue, qint64 MaxValue);
// A TCP or UDP port, 1..65535.
int StrToPortStrict(const QString &Text);
// Non-throwing forms: false (and *Value untouched) where the strict form would raise.
bool TryStrToInt32Strict(const QString &Text, qint32 *Value);
bool TryStrToInt64Strict(const QString &Text, qint64 *Value);
bool TryStrToIntRangeStrict(const QString &Text, qint64 MinValue, qint64 MaxValue, qint64 *Value);

// A float field: surrounding blanks allowed, an optional sign, decimal digits with at most one
// decimal separator ("." or ","), an optional exponent. "inf", "nan", hexadecimal floats and
// values beyond the double range raise EConvertError ("'%s' не является допустимым числом с
// плавающей точкой"); a value too small to represent is 0.
double StrToFloatStrict(const QString &Text);
bool TryStrToFloatStrict(const QString &Text, double *Value);

// The common core, locale-free: Text must be exactly [+-]digits[.digits][(e|E)[+-]digits] with at
// least one mantissa digit ("." only, no blanks). False on any other text or a non-finite result.
bool ParseDecimalC(QStringView Text, double *Value);
