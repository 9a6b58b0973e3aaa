// Tarvelbench, the driver test bench.
#include "common/ui/MessageBoxes.h"
#include "testbench/pages/receipts/fmuExPayments.h"
#include "testbench/shell/fmuMain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SetApplicationTitle(QStringLiteral("Oskari: Driver test"));
    TfmMain fmMain;
    // The dialogs of the extra payment types, owned by the main window.
    fmExPayments2(&fmMain);
    fmExPayments(&fmMain);
    fmMain.show();
    return app.exec();
}
