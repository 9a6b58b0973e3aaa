/*
 * Lists the three links (Ethernet, WiFi, RNDIS) for the user to pick from. Each time the page is
 * shown it selects the first row. Next stores in the controller whether RNDIS was chosen and
 * passes the row index to SetNextPageFromGraph, which picks the page that follows.
 */
#include "wizard/network/fmuSelectNetType.h"

#include "common/LangUtils.h"
#include "wizard/frame/untController.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace wizard {

namespace {
// The links, in list order; RNDIS is the third.
const char *const kNetTypes[] = {FIXED_("Ethernet"), FIXED_("WiFi"), FIXED_("RNDIS")};
// This must stay equal to RNDIS's index in kNetTypes, because Next compares the current row
// against it.
constexpr int kRNDISItem = 2;
} // namespace

TfmSelectNetType::TfmSelectNetType(QWidget *Parent) : TParamPage(Parent)
{
    lbNetType = new QListWidget(this);
    lbNetType->setObjectName(QStringLiteral("lbNetType"));
    for (const char *name : kNetTypes)
        lbNetType->addItem(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbNetType, 1);
    // A double-click on a row goes through NextOnDoubleClick, so it moves on just as pressing Next
    // does.
    connect(lbNetType, &QListWidget::itemDoubleClicked, this, [this] { NextOnDoubleClick(); });
}

void TfmSelectNetType::Shown()
{
    lbNetType->setCurrentRow(0);
    lbNetType->setFocus();
}

void TfmSelectNetType::Next()
{
    const int item = lbNetType->currentRow();
    Controller().IsRNDIS = item == kRNDISItem;
    // The row index itself selects the branch, so reordering kNetTypes changes where each choice
    // leads.
    SetNextPageFromGraph(item);
}

} // namespace wizard
