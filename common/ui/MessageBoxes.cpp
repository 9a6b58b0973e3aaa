/*
 * Routes all three kinds of box through Show, which hands each one to the installed hook when
 * there is one and otherwise opens a QMessageBox over the active window. The hook and the
 * application title live in function-local statics, created on first use and shared by all
 * callers.
 */
#include "common/ui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace {

TMessageBoxHook &Hook()
{
    static TMessageBoxHook hook;
    return hook;
}

QString &Title()
{
    static QString title;
    return title;
}

void Show(TMessageKind Kind, const QString &Caption, const QString &Text)
{
    if (Hook()) {
        Hook()(Kind, Caption, Text);
        return;
    }
    QWidget *parent = QApplication::activeWindow();
    switch (Kind) {
    case TMessageKind::Error:
        QMessageBox::critical(parent, Caption, Text);
        break;
    case TMessageKind::Information:
        QMessageBox::information(parent, Caption, Text);
        break;
    case TMessageKind::Warning:
        QMessageBox::warning(parent, Caption, Text);
        break;
    }
}

} // namespace

TMessageBoxHook SetMessageBoxHook(TMessageBoxHook NewHook)
{
    // The old hook is moved out before the new one is moved in, so the caller gets the previous
    // hook back whole.
    TMessageBoxHook old = std::move(Hook());
    Hook() = std::move(NewHook);
    return old;
}

void SetApplicationTitle(const QString &NewTitle) { Title() = NewTitle; }

QString ApplicationTitle() { return Title(); }

void ShowErrorBox(const QString &Text) { Show(TMessageKind::Error, ApplicationTitle(), Text); }

void ShowInfoBox(const QString &Caption, const QString &Text) { Show(TMessageKind::Information, Caption, Text); }

void ShowWarningBox(const QString &Caption, const QString &Text) { Show(TMessageKind::Warning, Caption, Text); }
