#pragma once
// The command line of the window programs: --help (-h, -?) and --version, answered before the
// application object exists (so without a display too), and the windowing toolkit's own
// options (-platform, -style ...), left to QApplication. Anything else is an error.

#include <QString>
#include <QStringList>

struct TCommandLine {
    bool Start = true; // false: print Output / Error and exit with ExitCode
    int ExitCode = 0;
    QString Output;    // for stdout
    QString Error;     // for stderr
};

// Arguments as main() got them, the program first. The version printed is "<name> <version>"
// of QCoreApplication's application name and version.
TCommandLine ParseCommandLine(const QStringList &Arguments, const QString &Description);
// The arguments of main() as texts.
QStringList CommandLineArguments(int argc, char **argv);
// Prints what ParseCommandLine gave and returns its exit code.
int FinishCommandLine(const TCommandLine &Line);
