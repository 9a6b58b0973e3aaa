/*
 * The OFD exchange page. On show, the label is cleared and UpdateState runs directly; the update
 * button runs it through RunWizardStep. UpdateState asks the fiscal storage for its exchange
 * status through the wizard's driver and passes the result to CheckResult. It then shows either
 * the count of unsent documents with a hint about the Internet link, or that every document was
 * sent. The driver is disconnected when UpdateState returns or throws, and Next only picks the
 * next page from the graph.
 */
#include "wizard/network/fmuOFDExchangeState.h"

#include "wizard/frame/WizardErrors.h"
#include "wizard/frame/WizardText.h"
#include "wizard/frame/untController.h"
#include "wizard/registration/RegPageUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace wizard {

TfmOFDExchangeState::TfmOFDExchangeState(QWidget *Parent) : TParamPage(Parent)
{
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Keeps room for two lines, the longest message the page shows.
    lblStatus->setMinimumHeight(2 * lblStatus->fontMetrics().lineSpacing() + 2);
    btnUpdate = new QPushButton(GetWizardRes("Обновить состояние"), this);
    btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
    auto *button = new QHBoxLayout;
    button->addWidget(btnUpdate);
    button->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus);
    layout->addLayout(button);
    layout->addStretch(1);
    connect(btnUpdate, &QPushButton::clicked, this, [this] { RunWizardStep([this] { UpdateState(); }); });
}

void TfmOFDExchangeState::Shown()
{
    lblStatus->clear();
    UpdateState();
}

void TfmOFDExchangeState::UpdateState()
{
    TZelmar &d = WizardDriver();
    TDisconnectOnExit disconnect(d);
    // MessageCount is read only after CheckResult has been given the status request's result.
    CheckResult(d, d.FNGetInfoExchangeStatus());
    const int unsent = d.MessageCount();
    // Any nonzero count keeps the warning on screen until a later update reads zero.
    if (unsent != 0)
        SetLabelText(lblStatus, GetWizardRes("Кол-во неотправленных документов в ОФД: ") + QString::number(unsent)
                                    + QStringLiteral("\r\n") + GetWizardRes("Проверьте настройки соединения с Интернет"));
    else
        SetLabelText(lblStatus, GetWizardRes("Все документы успешно отправлены в ОФД\nНажмите \"Далее\""));
}

void TfmOFDExchangeState::Next()
{
    SetNextPageFromGraph();
}

} // namespace wizard
