// Tarvelbench, the driver test bench.
#include "common/ui/MessageBoxes.h"
#include "testbench/pages/fiscal_storage/fmuReasonCodes.h"
#include "testbench/shell/fmuMain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SetApplicationTitle(QStringLiteral("Oskari: Driver test"));
    TfmMain fmMain;
    CreateReasonCodesDialog(&fmMain);
    fmMain.show();
    return app.exec();
}
