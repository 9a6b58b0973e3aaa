#pragma once
// The catalogue of the bench: the page groups in the order of the main window's list, and in
// each group the factories of its pages in tab order.

#include <QString>
#include <vector>

class QWidget;
struct QMetaObject;
class TPage;

// How a page is made, and its class, known before the page exists (so that a page can be
// looked up by class while the window has not made it yet).
struct TPageFactory {
    TPage *(*Make)(QWidget *Parent);
    const QMetaObject *Class;

    TPage *operator()(QWidget *Parent) const { return Make(Parent); }
};

template <class TPageClass> TPage *NewPage(QWidget *Parent) { return new TPageClass(Parent); }
template <class TPageClass> inline const TPageFactory MakePage{&NewPage<TPageClass>, &TPageClass::staticMetaObject};

struct TPageGroup {
    const char *Name;   // the built-in text of the list line
    bool Translated;    // false for a name shown as written
    std::vector<TPageFactory> Pages;

    QString DisplayName() const;
};

const std::vector<TPageGroup> &PageCatalogue();
