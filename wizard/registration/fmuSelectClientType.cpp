/*
 * Page for choosing between a legal entity and an individual entrepreneur. Next stores the choice
 * in the controller's Yur flag, which the INN page uses to set the INN length.
 */
#include "wizard/registration/fmuSelectClientType.h"

#include "wizard/frame/untController.h"
#include "wizard/registration/RegTexts.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace wizard {

TfmSelectClientType::TfmSelectClientType(QWidget *Parent) : TParamPage(Parent)
{
    lbClientType = new QListWidget(this);
    lbClientType->setObjectName(QStringLiteral("lbClientType"));
    lbClientType->addItems({RegRes("Юридическое лицо"), RegRes("Индивидуальный предприниматель")});
    lbClientType->setCurrentRow(0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbClientType, 1);
    connect(lbClientType, &QListWidget::itemDoubleClicked, this, [this] { NextOnDoubleClick(); });
}

void TfmSelectClientType::Shown()
{
    // Makes sure a row is always selected, so Next never reads -1.
    if (lbClientType->currentRow() < 0)
        lbClientType->setCurrentRow(0);
    lbClientType->setFocus();
}

void TfmSelectClientType::Next()
{
    // Row 0, the legal entity, sets Yur to true; any other row sets it to false.
    Controller().Yur = lbClientType->currentRow() == 0;
    SetNextPageFromGraph();
}

} // namespace wizard
