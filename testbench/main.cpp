// Tarvelbench, the driver test bench.
#include "common/CommandLine.h"
#include "common/VersionInfo.h"
#include "common/ui/MessageBoxes.h"
#include "testbench/pages/fiscal_storage/fmuReasonCodes.h"
#include "testbench/pages/receipts/fmuExPayments.h"
#include "testbench/shell/fmuMain.h"

#include <QApplication>

namespace {
// The description is handed to the command-line parser, so it is ready before any Qt application
// object exists.
const char kDescription[] =
    "The driver test bench: page groups of test pages, each running driver methods and showing\n"
    "the result code, the time and the exchanged frames. It starts on the connection last chosen\n"
    "in the driver's settings (by default the built-in virtual register). The language of the\n"
    "window (\"RU\" or \"EN\") is kept in locale.ini in the per-user data folder.";
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Tarvelbench"));
    QCoreApplication::setApplicationVersion(GetFileVersionInfoStr());
    // Command-line parsing runs before QApplication is created; when it clears Start, the program
    // ends with FinishCommandLine's exit code and no window is opened.
    const TCommandLine line = ParseCommandLine(CommandLineArguments(argc, argv), QString::fromLatin1(kDescription));
    if (!line.Start)
        return FinishCommandLine(line);
    QApplication app(argc, argv);
    SetApplicationTitle(QStringLiteral("Oskari: Driver test"));
    TfmMain fmMain;
    // The reason-codes dialog and both extra-payment dialogs are given the main window before it
    // is shown.
    CreateReasonCodesDialog(&fmMain);
    // The dialogs of the extra payment types, owned by the main window.
    fmExPayments2(&fmMain);
    fmExPayments(&fmMain);
    fmMain.show();
    return app.exec();
}
