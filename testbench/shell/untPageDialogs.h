#pragma once
// The questions the report pages ask (a file name to save in, OK or Cancel), behind hooks that
// tests replace, and the writing of a report to a text file.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Returns the chosen file name, or an empty text when the user cancelled.
using TSaveFileQuestion =
    std::function<QString(QWidget *Parent, const QString &Filter, const QString &DefaultSuffix, const QString &ProposedName)>;
// Returns the chosen existing file, or an empty text when the user cancelled.
using TOpenFileQuestion = std::function<QString(QWidget *Parent, const QString &Filter, const QString &StartPath)>;
// Returns true for OK.
using TOkCancelQuestion = std::function<bool(QWidget *Parent, const QString &Title, const QString &Text)>;

// Each returns the hook installed before; an empty hook restores the real dialog.
TSaveFileQuestion SetSaveFileQuestion(TSaveFileQuestion Hook);
TOkCancelQuestion SetOkCancelQuestion(TOkCancelQuestion Hook);
TOpenFileQuestion SetOpenFileQuestion(TOpenFileQuestion Hook);
// The Yes or No question; the hook answers true for Yes.
TOkCancelQuestion SetYesNoQuestion(TOkCancelQuestion Hook);

// A save dialog with the filter (entries separated by ";;"), the default suffix, the name it
// proposes (none when empty) and a prompt before overwriting.
QString AskSaveFileName(QWidget *Parent, const QString &Filter, const QString &DefaultSuffix, const QString &ProposedName = {});
// An open dialog for an existing file, with the filter (entries separated by ";;"), starting at
// StartPath (a folder, or a file preset).
QString AskOpenFileName(QWidget *Parent, const QString &Filter, const QString &StartPath);
// A question box with Yes and No; true for Yes.
bool AskYesNo(QWidget *Parent, const QString &Title, const QString &Text);
// A question box with OK and Cancel.
bool AskOkCancel(QWidget *Parent, const QString &Title, const QString &Text);
// The same boxes with the warning sign, for a step that cannot be undone or may do harm. The
// hooks above answer them too.
bool WarnYesNo(QWidget *Parent, const QString &Title, const QString &Text);
bool WarnOkCancel(QWidget *Parent, const QString &Title, const QString &Text);

// Writes the lines to the file as 8-bit text in code page 1251, each ended by CR LF; raises
// EFileError when the file cannot be written.
void SaveReportLines(const QString &FileName, const QStringList &Lines);
