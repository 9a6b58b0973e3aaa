/*
 * Shows the closing message that every wizard step is done. Its Next asks the page graph for the
 * following page, as the other pages do.
 */
#include "wizard/frame/fmuFinalMessage.h"

#include "wizard/frame/WizardText.h"

#include <QLabel>
#include <QVBoxLayout>

namespace wizard {

TfmFinalMessage::TfmFinalMessage(QWidget *Parent) : TParamPage(Parent)
{
    auto *text = new QLabel(GetWizardRes("Все шаги мастера успешно выполнены.\n\n"
                                           "Нажмите \"Далее\", чтобы вернуться в начало."),
                            this);
    text->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addStretch(1);
}

void TfmFinalMessage::Next()
{
    SetNextPageFromGraph();
}

} // namespace wizard
