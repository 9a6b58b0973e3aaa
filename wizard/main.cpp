// tarvgate: the registration wizard.
#include "common/CommandLine.h"
#include "common/LangUtils.h"
#include "common/LogFile.h"
#include "common/VersionInfo.h"
#include "common/ui/MessageBoxes.h"
#include "wizard/frame/fmuMain.h"

#include <QApplication>

namespace {
// The description text is passed to ParseCommandLine together with the arguments, before any
// QApplication exists.
const char kDescription[] =
    "The registration wizard (Enrolla): finds a fiscal register on a serial port or the network,\n"
    "registers or re-registers it, closes its fiscal storage, sets up its link to the OFD and\n"
    "prints the registration report. It follows the language of the test bench (\"RU\" or \"EN\"\n"
    "in locale.ini in the per-user data folder).";
} // namespace

int main(int argc, char **argv)
{
    // The core application's name and version are set before the command line is parsed, while no
    // GUI application has been made yet.
    QCoreApplication::setApplicationName(QStringLiteral("tarvgate"));
    QCoreApplication::setApplicationVersion(GetFileVersionInfoStr());
    const TCommandLine line = ParseCommandLine(CommandLineArguments(argc, argv), QString::fromLatin1(kDescription));
    // When the parsed line does not ask for a start, the exit code comes from FinishCommandLine
    // and no window is ever made.
    if (!line.Start)
        return FinishCommandLine(line);
    QApplication app(argc, argv);
    // The application name is set again once the GUI application exists, replacing the one used
    // for the command line.
    QApplication::setApplicationName(QStringLiteral("Enrolla"));
    SetApplicationTitle(QStringLiteral("Enrolla"));
    InstallToolkitTranslation(GetLanguage());
    int rc = 0;
    {
        // The block ends the window's life before FreeLogFile runs, so the window is gone before
        // the log file is freed.
        wizard::TfmMain window;
        window.show();
        rc = app.exec();
    }
    FreeLogFile();
    return rc;
}
