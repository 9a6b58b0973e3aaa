#pragma once
// Showing the wizard's texts, which keep the CR LF line breaks they are written with.

#include <QString>

class QLabel;

namespace wizard {

// The text with its CR LF (and lone CR) line breaks as the single line feeds a label shows.
QString DisplayText(const QString &Text);
void SetLabelText(QLabel *Label, const QString &Text);

} // namespace wizard
