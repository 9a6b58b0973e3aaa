/*
 * The link-check page owns one TCheckLANWorkTask. It starts the task on show and on the repeat
 * button, and polls the task's state with a 200 ms timer to refresh the label and progress bar.
 * While the task runs, navigation and the settings button are off. Done is reached from the task's
 * completion callback, or when Execute throws; it stops the timer, shows the final state and turns
 * navigation back on.
 */
#include "wizard/network/fmuCheckLAN.h"

#include "wizard/frame/WizardErrors.h"
#include "wizard/frame/WizardText.h"
#include "wizard/frame/untController.h"
#include "wizard/network/CheckLanWorkTask.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace wizard {

namespace {
constexpr int kViewIntervalMs = 200;
} // namespace

TfmCheckLAN::TfmCheckLAN(QWidget *Parent) : TParamPage(Parent)
{
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Keeps room for three lines of status text even when the current text is shorter.
    lblStatus->setMinimumHeight(3 * lblStatus->fontMetrics().lineSpacing() + 2);
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    pbProgress->setTextVisible(false);
    pbProgress->setMaximumHeight(12);
    btnRepeat = new QPushButton(GetWizardRes("Повторить"), this);
    btnRepeat->setObjectName(QStringLiteral("btnRepeat"));
    btnStop = new QPushButton(GetWizardRes("Остановить"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    // Stop is enabled only while a check runs: StartCheck turns it on and Done turns it off.
    btnStop->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnRepeat);
    buttons->addWidget(btnStop);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus);
    layout->addWidget(pbProgress);
    layout->addLayout(buttons);
    layout->addStretch(1);

    FTask = std::make_unique<TCheckLANWorkTask>(this);
    // Completion is how the page learns that a run ended and restores its buttons.
    FTask->SetOnCompleted([this](TWorkThread &) { Done(); });
    FTimer.setInterval(kViewIntervalMs);
    connect(&FTimer, &QTimer::timeout, this, [this] { UpdateView(); });
    // The repeat goes through RunWizardStep, unlike the start made from Shown.
    connect(btnRepeat, &QPushButton::clicked, this, [this] { RunWizardStep([this] { StartCheck(); }); });
    connect(btnStop, &QPushButton::clicked, this, [this] { StopCheck(); });
}

TfmCheckLAN::~TfmCheckLAN()
{
    // The timer stops first, so no UpdateView tick reaches the task while it is destroyed.
    FTimer.stop();
    FTask.reset(); // stops the check and waits for it; its completion is dropped
}

bool TfmCheckLAN::Running() const
{
    // The check counts as running when either the worker is started or its state says it runs.
    return FTask->GetStarted() || FTask->GetState().IsRunning();
}

void TfmCheckLAN::Shown()
{
    StartCheck();
}

void TfmCheckLAN::EnableNavigation(bool Value)
{
    TController &c = Controller();
    c.EnablePrev(Value);
    c.EnableNext(Value);
    c.EnableHome(Value);
    // The driver settings would take the wizard's driver object from under the check.
    c.EnableSettings(Value);
}

void TfmCheckLAN::HoldButtons()
{
    // Buttons are turned off only while a check runs; otherwise they are left as they are.
    if (Running())
        EnableNavigation(false);
}

void TfmCheckLAN::StartCheck()
{
    // A start while a run is active is ignored, so two runs never overlap.
    if (Running())
        return;
    EnableNavigation(false);
    const QString connecting = GetWizardRes("Подключение...");
    // The text is set on the state as well as the label, so the first timer tick shows this
    // message rather than the last run's text.
    FTask->GetState().SetText(connecting);
    SetLabelText(lblStatus, connecting);
    pbProgress->setValue(0);
    btnRepeat->setEnabled(false);
    btnStop->setEnabled(true);
    FTimer.start();
    try {
        FTask->Execute();
    } catch (...) {
        Done();
        throw;
    }
}

void TfmCheckLAN::StopCheck()
{
    btnStop->setEnabled(false);
    // This only requests the stop; the buttons come back through Done when the run completes.
    FTask->Stop();
}

void TfmCheckLAN::UpdateView()
{
    btnRepeat->setEnabled(!Running());
    SetLabelText(lblStatus, FTask->GetState().GetText());
    pbProgress->setValue(FTask->GetState().GetPercents());
}

void TfmCheckLAN::Done()
{
    btnRepeat->setEnabled(true);
    btnStop->setEnabled(false);
    // The timer stops before the final refresh. UpdateView may disable repeat if Running still
    // reports true at that moment, so repeat is enabled once more afterwards.
    FTimer.stop();
    UpdateView();
    btnRepeat->setEnabled(true);
    EnableNavigation(true);
}

void TfmCheckLAN::Next()
{
    SetNextPageFromGraph();
}

void TfmCheckLAN::CloseEvent()
{
    FTimer.stop();
    // Closing stops both the polling and the task.
    FTask->Stop();
}

} // namespace wizard
