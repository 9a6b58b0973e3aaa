#include "wizard/registration/RegTexts.h"

#include <QFile>
#include <libintl.h>
#include <mutex>

namespace wizard {

namespace {

constexpr char kWizardDomain[] = "tarvgate";
constexpr char kNoText[] = "";

} // namespace

QString RegRes(const char *Text)
{
    static std::once_flag bound;
    std::call_once(bound, [] {
        // The language the programs share (locale.ini) is applied by the first look-up in the
        // driver's catalogue, unless the program has chosen one already.
        DriverRes(kNoText);
        bindtextdomain(kWizardDomain, QFile::encodeName(CatalogueDir(kWizardDomain)).constData());
        bind_textdomain_codeset(kWizardDomain, "UTF-8");
    });
    // The texts break their lines with CR LF, as every text of the wizard does; the catalogue
    // keeps plain line feeds.
    QString text = QString::fromUtf8(Text && *Text ? dgettext(kWizardDomain, Text) : "");
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

} // namespace wizard
