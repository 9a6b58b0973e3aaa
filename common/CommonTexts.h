#pragma once
// Every user-visible text of the common units, in one place, as the built-in Russian literal
// (UTF-8). Code reads them through CommonText(), which translates them through the driver's
// own catalogue (the common units belong to it).

#include "common/LangUtils.h"

#include <QString>

namespace CommonTexts {
// untTypes / untUtil
inline constexpr const char Yes[] = N_("[да]");
inline constexpr const char No[] = N_("[нет]");
inline constexpr const char NotSet[] = N_("не задан");          // GetINN, GetRNM
inline constexpr const char NotEntered[] = N_("не введен");     // GetSerialNumber
inline constexpr const char InvalidFieldValue[] = N_("Некорректное значение в поле"); // CheckIntStr, GetSumm
// The toolkit's conversion errors: %1 is the text that did not convert.
inline constexpr const char InvalidInteger[] = N_("'%1' не является допустимым целым значением");
inline constexpr const char InvalidFloat[] = N_("'%1' не является допустимым числом с плавающей точкой");
// FileUtils: %1 the file name, %2 the system's reason.
inline constexpr const char CannotOpenFile[] = N_("Не удается открыть файл \"%1\". %2");
inline constexpr const char CannotReadFile[] = N_("Ошибка чтения файла \"%1\". %2");
// A settings file that could not be written (%1 the file name).
inline constexpr const char CannotWriteFile[] = N_("Не удается записать файл \"%1\"");
// CompName (BrowseComputer's dialog)
inline constexpr const char BrowseComputerTitle[] = N_("Выбор компьютера");
inline constexpr const char ComputerNameLabel[] = N_("Имя компьютера:");
inline constexpr const char KnownComputersLabel[] = N_("Известные компьютеры:");
} // namespace CommonTexts

inline QString CommonText(const char *Text)
{
    return DriverRes(Text);
}
