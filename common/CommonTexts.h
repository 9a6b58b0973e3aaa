#pragma once
// Every user-visible text of the common units, in one place, as the built-in Russian literal
// (UTF-8). They are kept here so the translation layer can wrap them later; code reads them
// through CommonText(), which is the one spot to route through the message catalogue.

#include <QString>

namespace CommonTexts {
// untTypes / untUtil
inline constexpr const char Yes[] = "[да]";
inline constexpr const char No[] = "[нет]";
inline constexpr const char NotSet[] = "не задан";          // GetINN, GetRNM
inline constexpr const char NotEntered[] = "не введен";     // GetSerialNumber
inline constexpr const char InvalidFieldValue[] = "Некорректное значение в поле"; // CheckIntStr, GetSumm
// The toolkit's conversion errors: %1 is the text that did not convert.
inline constexpr const char InvalidInteger[] = "'%1' не является допустимым целым значением";
inline constexpr const char InvalidFloat[] = "'%1' не является допустимым числом с плавающей точкой";
// FileUtils: %1 the file name, %2 the system's reason.
inline constexpr const char CannotOpenFile[] = "Не удается открыть файл \"%1\". %2";
inline constexpr const char CannotReadFile[] = "Ошибка чтения файла \"%1\". %2";
// CompName (BrowseComputer's dialog)
inline constexpr const char BrowseComputerTitle[] = "Выбор компьютера";
inline constexpr const char ComputerNameLabel[] = "Имя компьютера:";
inline constexpr const char KnownComputersLabel[] = "Известные компьютеры:";
} // namespace CommonTexts

inline QString CommonText(const char *Text)
{
    return QString::fromUtf8(Text);
}
