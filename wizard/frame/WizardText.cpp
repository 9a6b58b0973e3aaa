#include "wizard/frame/WizardText.h"

#include "common/ReportLines.h"

#include <QFile>
#include <QLabel>
#include <libintl.h>
#include <mutex>

namespace wizard {

namespace {
constexpr char kNoText[] = "";
} // namespace

QString GetWizardRes(const char *Text)
{
    static std::once_flag bound;
    std::call_once(bound, [] {
        // The first look-up in the driver's catalogue applies the language of locale.ini,
        // unless the program has chosen one already.
        DriverRes(kNoText);
        bindtextdomain(kWizardTextDomain, QFile::encodeName(CatalogueDir(kWizardTextDomain)).constData());
        bind_textdomain_codeset(kWizardTextDomain, "UTF-8");
    });
    if (!Text || !*Text)
        return QString();
    // The catalogue keeps plain line feeds.
    QString text = QString::fromUtf8(dgettext(kWizardTextDomain, Text));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

QString FormatWizardRes(const char *Format, const QStringList &Args)
{
    return FormatArgs(GetWizardRes(Format), Args);
}

QString DisplayText(const QString &Text)
{
    QString shown = Text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void SetLabelText(QLabel *Label, const QString &Text)
{
    Label->setText(DisplayText(Text));
}

} // namespace wizard
