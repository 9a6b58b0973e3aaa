#include "common/LangUtils.h"

#include "common/CommonTexts.h"
#include "common/Errors.h"

#include "common/DriverTypes.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMutex>
#include <QSettings>
#include <QTranslator>
#include <atomic>
#include <clocale>
#include <cstring>
#include <cstdlib>
#include <libintl.h>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#ifndef TARVEL_INSTALL_LOCALEDIR
#define TARVEL_INSTALL_LOCALEDIR ""
#endif

namespace {
QMutex g_langMutex;
QString g_language;
// Set once a language has been applied to the message lookup (by the program or by the driver).
std::atomic<bool> g_languageApplied{false};
std::once_flag g_driverDomainOnce;

// Looking a text up in a catalogue takes about as long as a status query to the built-in
// register; the same texts (modes, result codes) are asked for on every call. The translations
// are kept per domain and text until the language or a catalogue's folder changes.
class TranslationCache {
public:
    QString translate(const char *domain, const char *text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Key key{domain, text};
        auto it = m_entries.find(key);
        // A text is known by where it lies; one made in a buffer may lie where another was.
        if (it == m_entries.end() || std::strcmp(it->second.source.constData(), text) != 0)
            it = m_entries.insert_or_assign(key, Entry{QByteArray(text), QString::fromUtf8(dgettext(domain, text))}).first;
        return it->second.translated;
    }
    void forget()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
    }

private:
    using Key = std::pair<const char *, const char *>;
    struct KeyHash {
        size_t operator()(const Key &k) const noexcept
        {
            return std::hash<const void *>{}(k.first) * 31 + std::hash<const void *>{}(k.second);
        }
    };
    struct Entry {
        QByteArray source;
        QString translated;
    };
    std::mutex m_mutex;
    std::unordered_map<Key, Entry, KeyHash> m_entries;
};

TranslationCache &Translations()
{
    static TranslationCache cache;
    return cache;
}

// Selects the language of every catalogue of the process.
void ApplyLanguage(const QString &language)
{
    // glibc honours LANGUAGE only when the message locale is not plain "C".
    const char *messages = std::setlocale(LC_MESSAGES, nullptr);
    if (!messages || std::string(messages) == "C" || std::string(messages) == "POSIX")
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    // The built-in texts are Russian; only English needs the catalogue.
    setenv("LANGUAGE", language == QLatin1String("EN") ? "en" : "ru", 1);
    g_languageApplied = true;
    Translations().forget();
}

void BindDomain(const char *domain, const QString &dir)
{
    bindtextdomain(domain, QFile::encodeName(dir).constData());
    bind_textdomain_codeset(domain, "UTF-8");
    Translations().forget();
}

bool HoldsCatalogue(const QString &dir, const char *domain)
{
    const QString file = QStringLiteral("/LC_MESSAGES/%1.mo").arg(QString::fromLatin1(domain));
    const QStringList languages = QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &lang : languages)
        if (QFileInfo::exists(dir + QLatin1Char('/') + lang + file))
            return true;
    return false;
}

QString ProgramDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

QString Translate(const char *domain, const char *text)
{
    if (!text || !*text)
        return QString();
    return Translations().translate(domain, text);
}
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

// A language file that cannot be written raises EError: the choice would be lost unnoticed.
void SetLanguage(const QString &code)
{
    QSettings ini(GetLanguageParamsFileName(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Locale/Lang"), code);
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw EError(CommonText(CommonTexts::CannotWriteFile).arg(GetLanguageParamsFileName()));
}

void ResetLanguageCache()
{
    QMutexLocker lock(&g_langMutex);
    g_language.clear();
}

bool InstallToolkitTranslation(const QString &language)
{
    static QTranslator *installed = nullptr;
    // Installing a catalogue sends every widget a language change: only a change does it.
    if (installed && language != QLatin1String("EN"))
        return true;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (language == QLatin1String("EN"))
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!QCoreApplication::instance()
        || !translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
    return true;
}

void BindTranslation(const QString &localeDir, const QString &language)
{
    InstallToolkitTranslation(language);
    ApplyLanguage(language);
    BindDomain(kBenchDomain, HoldsCatalogue(localeDir, kBenchDomain) ? localeDir : CatalogueDir(kBenchDomain));
    // Also makes glibc forget the translations it has looked up in the previous language.
    textdomain(kBenchDomain);
}

QString GetRes(const char *text) { return Translate(kBenchDomain, text); }

QString DriverRes(const char *text)
{
    std::call_once(g_driverDomainOnce, [] {
        BindDomain(kDriverDomain, CatalogueDir(kDriverDomain));
        if (!g_languageApplied)
            ApplyLanguage(GetLanguage());
    });
    return Translate(kDriverDomain, text);
}

QString FindCatalogueDir(const QString &programDir, const char *Domain)
{
    const QStringList candidates = {
        programDir + QStringLiteral("/locale"),
        QDir::cleanPath(programDir + QStringLiteral("/../share/locale")),
        QString::fromUtf8(TARVEL_INSTALL_LOCALEDIR),
    };
    for (const QString &dir : candidates)
        if (!dir.isEmpty() && HoldsCatalogue(dir, Domain))
            return dir;
    return candidates.front();
}

QString CatalogueDir(const char *Domain) { return FindCatalogueDir(ProgramDir(), Domain); }
