#pragma once
// The catalogue of the bench: the page groups in the order of the main window's list, and in
// each group the factories of its pages in tab order.

#include <QString>
#include <vector>

class QWidget;
class TPage;

using TPageFactory = TPage *(*)(QWidget *Parent);

template <class TPageClass> TPage *MakePage(QWidget *Parent) { return new TPageClass(Parent); }

struct TPageGroup {
    const char *Name;   // the built-in text of the list line
    bool Translated;    // false for a name shown as written
    std::vector<TPageFactory> Pages;

    QString DisplayName() const;
};

const std::vector<TPageGroup> &PageCatalogue();
