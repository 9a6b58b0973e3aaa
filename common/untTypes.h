#pragma once
// Unit untTypes: yes/no text.

#include <QString>

// The translated "[да]" for True and "[нет]" for False.
QString BoolToYesNo(bool Value);
