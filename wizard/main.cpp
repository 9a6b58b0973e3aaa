// tarvgate: the registration wizard.
#include "common/LogFile.h"
#include "common/ui/MessageBoxes.h"
#include "wizard/frame/fmuMain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Enrolla"));
    SetApplicationTitle(QStringLiteral("Enrolla"));
    int rc = 0;
    {
        wizard::TfmMain window;
        window.show();
        rc = app.exec();
    }
    FreeLogFile();
    return rc;
}
