#pragma once
// Dates and times of the driver (TDateTime: days since 1899-12-30, the fraction the time of day)
// as the user's locale writes them.

#include <QDateTime>
#include <QString>

QDateTime TDateTimeToDateTime(double Value);
// The short date format of the user's locale.
QString DateToStr(double Value);
// The long time format of the user's locale.
QString TimeToStr(double Value);
// The short date and the long time, separated by a blank; the date alone at midnight.
QString DateTimeToStr(double Value);
