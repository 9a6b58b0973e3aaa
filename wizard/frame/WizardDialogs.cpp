/*
 * Holds three process-wide hooks as function-local statics and checks them on each call: when a
 * hook is set it answers in place of the real Qt dialog. The Set functions swap a new hook in and
 * return the old one, so a caller can restore it later. AskSaveFile and AskOpenFile copy the
 * request only to fix its Kind before the shared file-dialog code runs.
 */
#include "wizard/frame/WizardDialogs.h"

#include "wizard/frame/WizardText.h"

#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>

namespace wizard {

namespace {

TOkCancelHook &OkCancelHook()
{
    static TOkCancelHook hook;
    return hook;
}

TFileDialogHook &FileDialogHook()
{
    static TFileDialogHook hook;
    return hook;
}

TModalDialogHook &ModalDialogHook()
{
    static TModalDialogHook hook;
    return hook;
}

QString RunFileDialog(QWidget *Parent, const TFileDialogRequest &Request)
{
    // An installed hook bypasses all the dialog set-up below.
    if (FileDialogHook())
        return FileDialogHook()(Request);
    QFileDialog dialog(Parent);
    const bool save = Request.Kind == TFileDialogKind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Open accepts only an existing file, while Save accepts any name.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Keeps the overwrite confirmation on for save dialogs.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    // An empty field leaves the dialog's own default in place.
    if (!Request.Folder.isEmpty())
        dialog.setDirectory(Request.Folder);
    if (!Request.Filter.isEmpty())
        dialog.setNameFilter(Request.Filter);
    if (!Request.DefaultSuffix.isEmpty())
        dialog.setDefaultSuffix(Request.DefaultSuffix);
    if (!Request.FileName.isEmpty())
        dialog.selectFile(Request.FileName);
    // A cancel, or an accept with nothing selected, both give an empty text.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

TOkCancelHook SetOkCancelHook(TOkCancelHook Hook)
{
    std::swap(OkCancelHook(), Hook);
    return Hook;
}

TFileDialogHook SetFileDialogHook(TFileDialogHook Hook)
{
    std::swap(FileDialogHook(), Hook);
    return Hook;
}

TModalDialogHook SetModalDialogHook(TModalDialogHook Hook)
{
    std::swap(ModalDialogHook(), Hook);
    return Hook;
}

int ExecDialog(QDialog *Dialog)
{
    if (ModalDialogHook())
        return ModalDialogHook()(Dialog);
    return Dialog->exec();
}

QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when no documents location is reported or it is not a
    // directory.
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

bool AskOkCancel(QWidget *Parent, const QString &Title, const QString &Text)
{
    if (OkCancelHook())
        return OkCancelHook()(Title, Text);
    // Every question of the wizard warns before a step it would rather not take.
    QMessageBox box(QMessageBox::Warning, Title, DisplayText(Text), QMessageBox::Ok | QMessageBox::Cancel, Parent);
    // With Cancel preselected, pressing Enter answers false.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

QString AskSaveFile(QWidget *Parent, const TFileDialogRequest &Request)
{
    TFileDialogRequest request = Request;
    request.Kind = TFileDialogKind::Save;
    return RunFileDialog(Parent, request);
}

QString AskOpenFile(QWidget *Parent, const TFileDialogRequest &Request)
{
    TFileDialogRequest request = Request;
    request.Kind = TFileDialogKind::Open;
    return RunFileDialog(Parent, request);
}

} // namespace wizard
