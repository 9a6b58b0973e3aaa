#pragma once
// The language of the user interface and translated texts.
//
// Texts are written in Russian in the code and translated through the message catalogue
// (domain "Tarvelbench", folder "locale" next to the program). The language code, "RU" or
// "EN", is kept in "locale.ini" in the per-user data folder and read once per run.

#include <QString>

// Full name of the language file: the per-user data folder + "/locale.ini".
QString GetLanguageParamsFileName();
// "RU" or "EN"; read on the first call, then kept for the run.
QString GetLanguage();
// Writes the code to the language file; the running program keeps its language.
void SetLanguage(const QString &code);
// Binds the catalogue domain to the folder and switches translation to the language given.
void BindTranslation(const QString &localeDir, const QString &language);
// A built-in text in the current language; the built-in Russian text when there is no translation.
QString GetRes(const char *text);
// Marks a text for the catalogue without translating it here (for tables of texts).
#define N_(text) text

// For tests: forget the kept language so that the next GetLanguage() reads the file again.
void ResetLanguageCache();
