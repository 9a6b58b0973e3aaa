/*
 * Routes every question a page asks to a hook when one is installed, and to a Qt dialog otherwise.
 * Four hooks sit in file-local std::function variables that start empty. The Set functions swap in
 * a new hook and hand back the old one, so a test can install its own answers and put the previous
 * ones back afterwards. The yes/no hook answers both AskYesNo and WarnYesNo, and the OK/Cancel
 * hook answers both AskOkCancel and WarnOkCancel. SaveReportLines is the file-writing half of
 * saving a report.
 */
#include "testbench/shell/untPageDialogs.h"

#include "common/CodePage.h"
#include "common/Errors.h"
#include "common/LangUtils.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>

namespace {
// An empty std::function tests false, so until a Set call installs a hook each question falls back
// to its real dialog.
TSaveFileQuestion g_saveFileQuestion;
TOkCancelQuestion g_okCancelQuestion;
TOpenFileQuestion g_openFileQuestion;
// The yes/no hook has the OK/Cancel signature, with true standing for Yes.
TOkCancelQuestion g_yesNoQuestion;
} // namespace

TSaveFileQuestion SetSaveFileQuestion(TSaveFileQuestion Hook)
{
    // After the swap the old hook sits in Hook and is returned, so nested installs can be undone
    // in reverse order.
    std::swap(g_saveFileQuestion, Hook);
    return Hook;
}

TOkCancelQuestion SetOkCancelQuestion(TOkCancelQuestion Hook)
{
    std::swap(g_okCancelQuestion, Hook);
    return Hook;
}

TOpenFileQuestion SetOpenFileQuestion(TOpenFileQuestion Hook)
{
    std::swap(g_openFileQuestion, Hook);
    return Hook;
}

TOkCancelQuestion SetYesNoQuestion(TOkCancelQuestion Hook)
{
    std::swap(g_yesNoQuestion, Hook);
    return Hook;
}

namespace {

// The box with two buttons, the second one the default (the safe answer); true for the first.
bool AskTwoWays(QWidget *Parent, QMessageBox::Icon Icon, const QString &Title, const QString &Text,
                QMessageBox::StandardButton Go, QMessageBox::StandardButton Stop)
{
    QMessageBox box(Icon, Title, Text, Go | Stop, Parent);
    // With the second button as default, a stray Enter declines; only the first button gives true,
    // and closing the box counts as the second.
    box.setDefaultButton(Stop);
    return box.exec() == Go;
}

} // namespace

bool AskYesNo(QWidget *Parent, const QString &Title, const QString &Text)
{
    if (g_yesNoQuestion)
        return g_yesNoQuestion(Parent, Title, Text);
    return AskTwoWays(Parent, QMessageBox::Question, Title, Text, QMessageBox::Yes, QMessageBox::No);
}

bool WarnYesNo(QWidget *Parent, const QString &Title, const QString &Text)
{
    if (g_yesNoQuestion)
        return g_yesNoQuestion(Parent, Title, Text);
    return AskTwoWays(Parent, QMessageBox::Warning, Title, Text, QMessageBox::Yes, QMessageBox::No);
}

QString AskOpenFileName(QWidget *Parent, const QString &Filter, const QString &StartPath)
{
    if (g_openFileQuestion)
        return g_openFileQuestion(Parent, Filter, StartPath);
    return QFileDialog::getOpenFileName(Parent, QString(), StartPath, Filter);
}

QString AskSaveFileName(QWidget *Parent, const QString &Filter, const QString &DefaultSuffix, const QString &ProposedName)
{
    if (g_saveFileQuestion)
        return g_saveFileQuestion(Parent, Filter, DefaultSuffix, ProposedName);
    QFileDialog dialog(Parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(Filter);
    dialog.setDefaultSuffix(DefaultSuffix);
    if (!ProposedName.isEmpty())
        dialog.selectFile(ProposedName);
    // Clearing this option keeps the overwrite prompt.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    // A cancelled dialog, or one that yields no file, returns an empty name, which callers take as
    // a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

bool AskOkCancel(QWidget *Parent, const QString &Title, const QString &Text)
{
    if (g_okCancelQuestion)
        return g_okCancelQuestion(Parent, Title, Text);
    return AskTwoWays(Parent, QMessageBox::Question, Title, Text, QMessageBox::Ok, QMessageBox::Cancel);
}

bool WarnOkCancel(QWidget *Parent, const QString &Title, const QString &Text)
{
    if (g_okCancelQuestion)
        return g_okCancelQuestion(Parent, Title, Text);
    return AskTwoWays(Parent, QMessageBox::Warning, Title, Text, QMessageBox::Ok, QMessageBox::Cancel);
}

void SaveReportLines(const QString &FileName, const QStringList &Lines)
{
    QSaveFile file(FileName);
    QByteArray data;
    for (const QString &line : Lines)
        data += StringToCp1251(line) + "\r\n";
    // A short write counts as a failure, and any earlier file stays untouched, since QSaveFile
    // only replaces it on commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw EFileError(QStringLiteral("%1: %2").arg(FileName, file.errorString()));
}
