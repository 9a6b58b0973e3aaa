#pragma once
// Numbers with a fraction as the programs show them. One rule everywhere: the decimal separator
// of the user's locale (the default QLocale, which is the system's unless a program sets one),
// no group separators, as "%.2f" writes them. Nothing here changes a locale.

#include <QString>

// The user's decimal separator.
QString DecimalSeparator();
// Value with Decimals digits after the separator ("%.2f" for 2).
QString FloatToStrF(double Value, int Decimals);
// The shortest text that reads back as Value (at most 15 significant digits), with the
// user's separator and no exponent for ordinary magnitudes.
QString FloatToStr(double Value);
