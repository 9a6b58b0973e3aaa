#pragma once
// Unit untTypes (Part 2.4): yes/no text.

#include <QString>

// The translated "[да]" for True and "[нет]" for False.
QString BoolToYesNo(bool Value);
