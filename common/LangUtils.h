#pragma once
// The language of the user interface and translated texts.
//
// Texts are written in Russian in the code and translated through message catalogues: the test
// bench's (domain "Tarvelbench") and the driver's own (domain "Zelmar", the driver and the common
// units), found in "locale" beside the program or, installed, in <prefix>/share/locale. The
// language code, "RU" or "EN", is kept in "locale.ini" in the per-user data folder and read once
// per run; every catalogue follows it.

#include <QString>

// Full name of the language file: the per-user data folder + "/locale.ini".
QString GetLanguageParamsFileName();
// "RU" or "EN"; read on the first call, then kept for the run.
QString GetLanguage();
// Writes the code to the language file; the running program keeps its language.
void SetLanguage(const QString &code);
// Binds the test bench's catalogue domain to the folder (to CatalogueDir() when the folder holds
// none of its catalogues) and switches every catalogue to the language given.
void BindTranslation(const QString &localeDir, const QString &language);
// The toolkit's own texts (standard buttons, file dialogs) in the language given, from the
// platform's catalogue of it when that is installed (English is built in). True when the texts
// are in that language. Call from the main thread once the application object exists.
bool InstallToolkitTranslation(const QString &language);
// A built-in text in the current language; the built-in Russian text when there is no translation.
QString GetRes(const char *text);
// Marks a text for the catalogue without translating it here (for tables of texts).
#define N_(text) text
// Marks a text that stays as written in every language (a fixed text, or one the register or a
// file format defines), so that the catalogue check can tell it from a forgotten one.
#define FIXED_(text) text

// Catalogue domains.
inline constexpr char kBenchDomain[] = "Tarvelbench";
inline constexpr char kDriverDomain[] = "Zelmar";

// A text of the driver or of the common units, translated through the driver's own catalogue
// into the current language; the built-in Russian text when there is no translation. The first
// call binds the driver's domain and, when the program has not chosen a language yet, applies
// the one in "locale.ini".
QString DriverRes(const char *text);

// The folder holding the catalogues of Domain (<folder>/<lang>/LC_MESSAGES/<Domain>.mo):
// "locale" beside the running program, else "../share/locale" from it (an installed program),
// else the folder the build was configured to install to. The first of these when none has one.
QString CatalogueDir(const char *Domain);
// The same search from a given program folder.
QString FindCatalogueDir(const QString &programDir, const char *Domain);

// For tests: forget the kept language so that the next GetLanguage() reads the file again.
void ResetLanguageCache();
