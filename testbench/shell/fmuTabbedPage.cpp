#include "testbench/shell/fmuTabbedPage.h"

#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

TfmTabbedPage::TfmTabbedPage(QWidget *Parent) : TPage(Parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

QTabWidget *TfmTabbedPage::PageControl() const
{
    if (!FPageControl) {
        auto *self = const_cast<TfmTabbedPage *>(this);
        FPageControl = new QTabWidget(self);
        FPageControl->setObjectName(QStringLiteral("PageControl"));
        layout()->addWidget(FPageControl);
        FPageControl->show();
        connect(FPageControl, &QTabWidget::currentChanged, self, &TfmTabbedPage::TabChanged);
    }
    return FPageControl;
}

void TfmTabbedPage::AddPage(TPage *Page)
{
    // The tab sheet has no name, so it adds an empty part to its controls' saved names. It
    // scrolls a page that needs more room than the window gives, rather than have the window
    // grow with it.
    auto *sheet = new QScrollArea;
    sheet->setFrameShape(QFrame::NoFrame);
    sheet->setWidgetResizable(true);
    Page->setWindowFlags(Qt::Widget);
    sheet->setWidget(Page);
    // The tab's own background shows through, as without the scrolling.
    sheet->viewport()->setAutoFillBackground(false);
    Page->setAutoFillBackground(false);
    Page->setVisible(true);
    FQuiet = true;
    PageControl()->addTab(sheet, Page->windowTitle());
    FActiveIndex = FPageControl->currentIndex();
    FQuiet = false;
}

TPage *TfmTabbedPage::PageAt(int Index) const
{
    QWidget *sheet = FPageControl ? FPageControl->widget(Index) : nullptr;
    if (!sheet)
        return nullptr;
    if (auto *area = qobject_cast<QScrollArea *>(sheet))
        return qobject_cast<TPage *>(area->widget());
    const QList<QWidget *> controls = sheet->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    return controls.isEmpty() ? nullptr : qobject_cast<TPage *>(controls.first());
}

void TfmTabbedPage::SetActiveTab(int Index)
{
    FQuiet = true;
    PageControl()->setCurrentIndex(Index);
    FActiveIndex = FPageControl->currentIndex();
    FQuiet = false;
}

void TfmTabbedPage::UpdatePage()
{
    if (TPage *page = ActivePage())
        page->UpdatePage();
}

void TfmTabbedPage::UpdateObject()
{
    if (TPage *page = ActivePage())
        page->UpdateObject();
}

void TfmTabbedPage::TabChanged(int Index)
{
    if (FQuiet) {
        FActiveIndex = Index;
        return;
    }
    // The tab being left is written back before the new one is refreshed. Both run as event
    // handlers: an error is shown and the change stands.
    RunGuarded([this] { UpdateObject(); });
    FActiveIndex = Index;
    RunGuarded([this] { UpdatePage(); });
}
