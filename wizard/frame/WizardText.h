#pragma once
// The wizard's texts: written in Russian in the code, looked up in the wizard's own catalogue
// (domain "tarvgate") in the language the programs share (locale.ini), and shown with the
// CR LF line breaks they are written with turned into a label's line feeds.

#include "common/LangUtils.h"

#include <QString>
#include <QStringList>

class QLabel;

namespace wizard {

inline constexpr char kWizardTextDomain[] = "tarvgate";

// A text of the wizard in the current language, as a whole phrase; the Russian text when the
// catalogue has none. Line breaks come back as CR LF, as the wizard writes them.
QString GetWizardRes(const char *Text);
// The translated format with its "%s" places filled in order.
QString FormatWizardRes(const char *Format, const QStringList &Args);

// The text with its CR LF (and lone CR) line breaks as the single line feeds a label shows.
QString DisplayText(const QString &Text);
void SetLabelText(QLabel *Label, const QString &Text);

} // namespace wizard
