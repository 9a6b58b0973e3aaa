#pragma once
// The questions the wizard's pages ask (OK or Cancel, a file to save to or to open), behind
// hooks that tests replace. With no hook the real dialogs are shown.

#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace wizard {

// Returns true for OK. The question box has OK and Cancel, Cancel preselected.
using TOkCancelHook = std::function<bool(const QString &Title, const QString &Text)>;

enum class TFileDialogKind { Save, Open };
struct TFileDialogRequest {
    TFileDialogKind Kind;
    QString Folder;       // where the dialog starts
    QString FileName;     // the proposed name (save)
    QString Filter;       // e.g. "*.txt"
    QString DefaultSuffix;
};
// Returns the chosen file, or an empty text when the user cancelled.
using TFileDialogHook = std::function<QString(const TFileDialogRequest &Request)>;

// Runs a modal dialog of a page and returns its result (QDialog::Accepted or Rejected).
using TModalDialogHook = std::function<int(QDialog *Dialog)>;

// Each returns the hook installed before; an empty hook restores the real dialogs.
TOkCancelHook SetOkCancelHook(TOkCancelHook Hook);
TFileDialogHook SetFileDialogHook(TFileDialogHook Hook);
TModalDialogHook SetModalDialogHook(TModalDialogHook Hook);

// Dialog->exec(), or the hook's answer.
int ExecDialog(QDialog *Dialog);

// Where the wizard's reports are saved and looked for first: the user's documents folder, or the
// home folder when that folder does not exist (as on many fresh accounts).
QString DocumentsFolder();

bool AskOkCancel(QWidget *Parent, const QString &Title, const QString &Text);
// A save dialog that asks before overwriting; empty when cancelled.
QString AskSaveFile(QWidget *Parent, const TFileDialogRequest &Request);
QString AskOpenFile(QWidget *Parent, const TFileDialogRequest &Request);

} // namespace wizard
