#include "wizard/frame/WizardText.h"

#include <QLabel>

namespace wizard {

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
