/*
 * Formats with QString::number, which writes '.', then swaps that first point for the locale's
 * separator.
 */
#include "common/NumberText.h"

#include <QLocale>

namespace {
QString WithSeparator(QString text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0)
        text.replace(point, 1, DecimalSeparator());
    return text;
}
} // namespace

QString DecimalSeparator() { return QLocale().decimalPoint(); }

QString FloatToStrF(double Value, int Decimals) { return WithSeparator(QString::number(Value, 'f', Decimals)); }

QString FloatToStr(double Value) { return WithSeparator(QString::number(Value, 'g', 15)); }
