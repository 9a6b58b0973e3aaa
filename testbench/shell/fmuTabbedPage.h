#pragma once
// A group page: one tab control filling the form, each tab hosting one test page. The tab
// control is made when first asked for, so a group whose pages are never made costs little.

#include "testbench/shell/untPages.h"

class QTabWidget;

class TfmTabbedPage : public TPage {
    Q_OBJECT
public:
    explicit TfmTabbedPage(QWidget *Parent = nullptr);

    QTabWidget *PageControl() const;
    // Adds a tab that hosts Page, filling it; the tab's text is the page's caption.
    void AddPage(TPage *Page);
    // The page on tab Index, or nullptr when the tab holds no page.
    TPage *PageAt(int Index) const;
    TPage *ActivePage() const { return PageAt(FActiveIndex); }
    int ActiveIndex() const { return FActiveIndex; }
    // Makes tab Index active without refreshing or leaving any page.
    void SetActiveTab(int Index);

    // Refresh / write back the page on the active tab.
    void UpdatePage() override;
    void UpdateObject() override;

private:
    void TabChanged(int Index);

    mutable QTabWidget *FPageControl = nullptr;
    int FActiveIndex = -1;  // the tab the pages were last told about
    bool FQuiet = false;    // tab changes made by the program itself
};
