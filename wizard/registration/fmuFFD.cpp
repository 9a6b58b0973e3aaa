/*
 * Implements the page for choosing the FFD version. Each list item keeps its FFD code in
 * Qt::UserRole. On show, the page selects the register's current version, or the first row when
 * that version is not listed. Next may ask for confirmation when 1.2 is chosen for firmware not
 * known to support it, then stores the code in the controller's RegParams.
 */
#include "wizard/registration/fmuFFD.h"

#include "driver/core/TZelmar.h"
#include "wizard/frame/WizardDialogs.h"
#include "wizard/frame/WizardErrors.h"
#include "wizard/frame/untController.h"
#include "wizard/registration/RegPageUtils.h"
#include "wizard/registration/RegReport.h"
#include "wizard/registration/RegTexts.h"
#include "wizard/registration/untRegParams.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace wizard {

namespace {

constexpr int kFFDCodes[] = {kFFD105, kFFD12};
constexpr int kModel152 = 152;

} // namespace

bool FirmwareKnowsFFD12(const QString &SoftVersion)
{
    // Any version beginning with "D" counts as supporting 1.2; all other versions must match one
    // of the listed strings exactly.
    if (SoftVersion.startsWith(QLatin1Char('D')))
        return true;
    for (const char *v : {"C.4", "C.3", "E.3"})
        if (SoftVersion == QLatin1String(v))
            return true;
    return false;
}

TfmFFD::TfmFFD(QWidget *Parent) : TParamPage(Parent)
{
    lbFFD = new QListWidget(this);
    lbFFD->setObjectName(QStringLiteral("lbFFD"));
    for (int code : kFFDCodes) {
        auto *item = new QListWidgetItem(RegFFDName(code), lbFFD);
        item->setData(Qt::UserRole, code);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbFFD, 1);
    connect(lbFFD, &QListWidget::itemDoubleClicked, this, [this] { NextOnDoubleClick(); });
}

void TfmFFD::Shown()
{
    TZelmar &d = WizardDriver();
    TDisconnectOnExit disconnect(d);
    // Row 0 is selected first, so a current version that is not in the list leaves the first row
    // chosen.
    lbFFD->setCurrentRow(0);
    lbFFD->setFocus();
    const int current = GetFFDVersion(d);
    for (int i = 0; i < lbFFD->count(); ++i)
        if (lbFFD->item(i)->data(Qt::UserRole).toInt() == current)
            lbFFD->setCurrentRow(i);
}

void TfmFFD::Next()
{
    const QListWidgetItem *item = lbFFD->currentItem();
    // With no current item, the first code in kFFDCodes is used.
    const int code = item ? item->data(Qt::UserRole).toInt() : kFFDCodes[0];
    TZelmar &d = WizardDriver();
    {
        TDisconnectOnExit disconnect(d);
        CheckResult(d, d.GetDeviceMetrics());
        // Model 152 and models for which HasModelParam28 is true skip the firmware check.
        if (d.UModel() != kModel152 && !HasModelParam28(d)) {
            CheckResult(d, d.GetECRStatus());
            // The question is asked only when 1.2 is chosen and the firmware is not known to
            // support it. Cancelling throws EAbort, so the code is not stored and no next page is
            // set.
            if (!FirmwareKnowsFFD12(d.ECRSoftVersion()) && code == kFFD12
                && !AskOkCancel(this, RegRes(N_("Внимание!")),
                                RegRes(N_("Установленная в ККТ версия прошивки\nскорее всего несовместима ФФД 1.2\n"
                                          "Вы уверены, что хотите продолжить?"))))
                throw EAbort(QString());
        }
    }
    // The code is stored after the guard's scope, once the register has been disconnected.
    Controller().RegParams.FFD = code;
    SetNextPageFromGraph();
}

} // namespace wizard
