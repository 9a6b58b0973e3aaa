#include "common/LangUtils.h"

#include "common/DriverTypes.h"

#include <QMutex>
#include <QSettings>
#include <clocale>
#include <cstdlib>
#include <libintl.h>

namespace {
constexpr const char *kDomain = "Tarvelbench";
QMutex g_langMutex;
QString g_language;
} // namespace

QString GetLanguageParamsFileName() { return GetUserBrannockPath() + QStringLiteral("/locale.ini"); }

QString GetLanguage()
{
    QMutexLocker lock(&g_langMutex);
    if (g_language.isEmpty()) {
        QSettings ini(GetLanguageParamsFileName(), QSettings::IniFormat);
        const QString code = ini.value(QStringLiteral("Locale/Lang"), QStringLiteral("RU")).toString();
        g_language = (code == QLatin1String("EN")) ? code : QStringLiteral("RU");
    }
    return g_language;
}

void SetLanguage(const QString &code)
{
    QSettings ini(GetLanguageParamsFileName(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Locale/Lang"), code);
    ini.sync();
}

void ResetLanguageCache()
{
    QMutexLocker lock(&g_langMutex);
    g_language.clear();
}

void BindTranslation(const QString &localeDir, const QString &language)
{
    // glibc honours LANGUAGE only when the message locale is not plain "C".
    const char *messages = std::setlocale(LC_MESSAGES, nullptr);
    if (!messages || std::string(messages) == "C" || std::string(messages) == "POSIX")
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    // The built-in texts are Russian; only English needs the catalogue.
    setenv("LANGUAGE", language == QLatin1String("EN") ? "en" : "ru", 1);
    bindtextdomain(kDomain, localeDir.toLocal8Bit().constData());
    bind_textdomain_codeset(kDomain, "UTF-8");
    textdomain(kDomain);
}

QString GetRes(const char *text)
{
    if (!text || !*text)
        return QString();
    return QString::fromUtf8(dgettext(kDomain, text));
}
