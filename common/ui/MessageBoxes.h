#pragma once
// Message boxes of the programs, behind one replaceable hook so that widget tests can record
// the messages instead of being held up by a modal box.

#include <QString>
#include <functional>

enum class TMessageKind { Error, Information, Warning };

using TMessageBoxHook = std::function<void(TMessageKind Kind, const QString &Title, const QString &Text)>;

// Installs a hook that receives every box instead of the screen; an empty hook restores the
// real boxes. Returns the hook that was installed before.
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook Hook);

// The application's title, used as the caption of error boxes.
void SetApplicationTitle(const QString &Title);
QString ApplicationTitle();

// The standard error box: the application title as its caption, the error's text.
void ShowErrorBox(const QString &Text);
void ShowInfoBox(const QString &Title, const QString &Text);
void ShowWarningBox(const QString &Title, const QString &Text);
