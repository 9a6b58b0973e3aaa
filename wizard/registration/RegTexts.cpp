#include "wizard/registration/RegTexts.h"

namespace wizard {

QString RegRes(const char *Text)
{
    // The texts break their lines with CR LF, as every text of the wizard does; the catalogue
    // keeps plain line feeds.
    QString text = QString::fromUtf8(Text);
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

} // namespace wizard
