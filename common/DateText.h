#pragma once
// Dates and times of the driver (TDateTime: days since 1899-12-30, the fraction the time of day)
// as the programs print them, the same in every language and locale: "dd.mm.yyyy" and
// "hh:nn:ss" (24-hour clock).

#include <QDateTime>
#include <QString>

QDateTime TDateTimeToDateTime(double Value);
// "dd.mm.yyyy".
QString DateToStr(double Value);
// "hh:nn:ss".
QString TimeToStr(double Value);
// "dd.mm.yyyy hh:nn:ss"; the date alone at midnight.
QString DateTimeToStr(double Value);
