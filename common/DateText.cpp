#include "common/DateText.h"

#include <cmath>

namespace {
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");
} // namespace

// A wall-clock value: the whole part counts days, the fraction is the time of day (of a
// negative value too, as its magnitude), whatever the time zone's daylight saving does.
QDateTime TDateTimeToDateTime(double Value)
{
    static const QDate epoch(1899, 12, 30);
    constexpr qint64 kMsPerDay = 86400000;
    if (!std::isfinite(Value) || std::fabs(Value) > 3.0e6)
        return QDateTime(epoch, QTime(0, 0));
    qint64 days = static_cast<qint64>(std::trunc(Value));
    qint64 ms = std::llround(std::fabs(Value - double(days)) * double(kMsPerDay));
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        days += Value < 0 ? -1 : 1;
    }
    return QDateTime(epoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// QDate and QTime format with fixed digits, whatever the locale: no month names.
QString DateToStr(double Value) { return TDateTimeToDateTime(Value).date().toString(kDateFormat); }

QString TimeToStr(double Value) { return TDateTimeToDateTime(Value).time().toString(kTimeFormat); }

QString DateTimeToStr(double Value)
{
    const QDateTime moment = TDateTimeToDateTime(Value);
    return moment.time() == QTime(0, 0) ? DateToStr(Value) : DateToStr(Value) + QLatin1Char(' ') + TimeToStr(Value);
}
