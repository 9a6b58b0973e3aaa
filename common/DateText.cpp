#include "common/DateText.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

QDateTime TDateTimeToDateTime(double Value)
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    if (!std::isfinite(Value) || std::fabs(Value) > 3.0e6)
        return epoch;
    return epoch.addMSecs(static_cast<qint64>(std::llround(Value * 86400000.0)));
}

QString DateToStr(double Value) { return QLocale::system().toString(TDateTimeToDateTime(Value).date(), QLocale::ShortFormat); }

// The locale's long time format without its time-zone part: driver times are local times.
QString TimeToStr(double Value)
{
    static const QRegularExpression zone(QStringLiteral("\\s*t+"));
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat).remove(zone).trimmed();
    return QLocale::system().toString(TDateTimeToDateTime(Value).time(), format);
}

QString DateTimeToStr(double Value)
{
    const QTime time = TDateTimeToDateTime(Value).time();
    return time == QTime(0, 0) ? DateToStr(Value) : DateToStr(Value) + QLatin1Char(' ') + TimeToStr(Value);
}
