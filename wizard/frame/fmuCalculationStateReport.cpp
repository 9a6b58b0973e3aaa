/*
 * Shows a single prompt. On Next the page picks its successor from the step graph, then has the
 * wizard's driver build the calculation state report and confirms with an info box.
 */
#include "wizard/frame/fmuCalculationStateReport.h"

#include "common/ui/MessageBoxes.h"
#include "wizard/frame/WizardText.h"
#include "wizard/frame/untController.h"

#include <QLabel>
#include <QVBoxLayout>

namespace wizard {

TfmCalculationStateReport::TfmCalculationStateReport(QWidget *Parent) : TParamPage(Parent)
{
    auto *text = new QLabel(GetWizardRes("Нажмите \"Далее\" чтобы распечатать отчет о состоянии расчетов"), this);
    text->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addStretch(1);
}

void TfmCalculationStateReport::Next()
{
    // The successor is set before the report is printed.
    SetNextPageFromGraph();
    TZelmar &d = WizardDriver();
    // The guard's destructor disconnects the driver when Next leaves, whether the report call
    // returns normally or throws.
    struct Disconnecting {
        TZelmar &d;
        ~Disconnecting() { d.Disconnect(); }
    } disconnecting{d};
    CheckResult(d, d.FNBuildCalculationStateReport());
    ShowInfoBox(ApplicationTitle(), GetWizardRes("Отчет успешно распечатан"));
}

} // namespace wizard
