#pragma once
// The command-line options every program answers before it opens a window: --help (-h, -?) and
// --version. A program that knows more options builds its own parser; these two are the rest.

#include <QStringList>
#include <optional>

// Before the application object exists (so that it works without a display): prints the help
// or "<name> <version>" (QCoreApplication's application name and version) to stdout and returns
// 0 when asked. Returns nothing otherwise, also for options it does not know, which may be the
// windowing toolkit's own (-platform, -style ...).
std::optional<int> AnswerHelpAndVersion(const QStringList &Arguments, const QString &Description);

// After QApplication has taken its own options from the command line: anything left over is
// an error, printed to stderr with a hint at --help; returns 2 then.
std::optional<int> RejectUnknownArguments(const QStringList &Arguments, const QString &Description);
