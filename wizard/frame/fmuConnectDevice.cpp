/*
 * Implements the first page. On each show it makes the controller's driver object if none exists
 * and compares the driver's version with kMinDriverVersion. It records the outcome in
 * FDriverState. That state then decides three things: whether the red info line shows, which
 * buttons HoldButtons leaves enabled, and whether Next stops or moves on through the page graph.
 * Next only reads what the last Shown left, so Shown must run first.
 */
#include "wizard/frame/fmuConnectDevice.h"

#include "wizard/frame/WizardErrors.h"
#include "wizard/frame/WizardText.h"
#include "wizard/frame/untController.h"

#include <QLabel>
#include <QVBoxLayout>

namespace wizard {

QString TDriverVersion::Text() const
{
    return QString::asprintf("%d.%d.%d.%d", Major, Minor, Release, Build);
}

QString DriverMissingText()
{
    return FormatWizardRes("Внимание! Не установлен драйвер ФР\nДля корректной работы установите драйвер версии не ниже %s и "
                           "перезапустите приложение",
                           {kMinDriverVersion.Text()});
}

QString DriverTooOldText()
{
    return FormatWizardRes("Внимание! Установленная версия драйвера ФР меньше минимальной\nДля корректной работы необходима версия не "
                           "ниже %s",
                           {kMinDriverVersion.Text()});
}

TfmConnectDevice::TfmConnectDevice(QWidget *Parent) : TParamPage(Parent)
{
    auto *text = new QLabel(GetWizardRes("Подключите ККТ к компьютеру кабелем или по сети и включите её.\n\n"
                                         "Дождитесь звукового сигнала, который означает, что ККТ готова к работе, "
                                         "и нажмите \"Далее\"."),
                            this);
    text->setWordWrap(true);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    // Hidden until Shown finds a problem. Shown hides it again first, so a warning from an earlier
    // show does not linger once the driver is usable.
    lblInfo->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addSpacing(16);
    layout->addWidget(lblInfo);
    layout->addStretch(1);
}

void TfmConnectDevice::Shown()
{
    TController &c = Controller();
    lblInfo->hide();
    // Reset to Usable on each show so the driver is judged afresh; CreateDriver returns true at
    // once when the object already exists.
    FDriverState = TDriverState::Usable;
    if (!c.CreateDriver()) {
        FDriverState = TDriverState::Missing;
        SetLabelText(lblInfo, DriverMissingText());
        lblInfo->show();
    } else {
        TZelmar &d = c.Driver();
        const TDriverVersion version{d.DriverMajorVersion(), d.DriverMinorVersion(), d.DriverRelease(), d.DriverBuild()};
        if (version < kMinDriverVersion) {
            FDriverState = TDriverState::TooOld;
            SetLabelText(lblInfo, DriverTooOldText());
            lblInfo->show();
        }
    }
    // Next is enabled only for a usable driver. HoldButtons then applies the same rule and also
    // greys out the settings button when there is no driver object at all.
    c.EnableNext(FDriverState == TDriverState::Usable);
    HoldButtons();
}

// ShowPage enables every button before calling this, so the state's restrictions must be applied
// again on every call, not only on the first show.
void TfmConnectDevice::HoldButtons()
{
    TController &c = Controller();
    if (FDriverState != TDriverState::Usable)
        c.EnableNext(false);
    if (FDriverState == TDriverState::Missing)
        c.EnableSettings(false);
}

void TfmConnectDevice::Next()
{
    // Throwing ends Next before SetNextPageFromGraph, so no next page is chosen even if the call
    // arrives while the button is enabled.
    if (FDriverState != TDriverState::Usable)
        throw EAbort(QString());
    SetNextPageFromGraph();
}

} // namespace wizard
