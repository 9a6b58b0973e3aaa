#pragma once
// The wizard's pages and their registry.
//
// A page is "of" a class when the class name is its own or one of its bases' (Qt's meta
// objects carry the chain), so a base class finds every page derived from it. Class names are
// compared without their namespace.
//
// The registry keeps the pages in fixed slots: a slot may be empty when its page is not built
// into the program; empty slots are skipped by every search and broadcast.

#include <QString>
#include <QWidget>
#include <vector>

namespace wizard {

class TParamPages;

class TParamPage : public QWidget {
    Q_OBJECT
public:
    explicit TParamPage(QWidget *Parent = nullptr);
    ~TParamPage() override;

    // The main window is closing.
    virtual void CloseEvent() {}
    // The user leaves forward: validate, act on the register, set NextPageClass. Raise EError
    // to stay on the page with a message, EAbort to stay silently.
    virtual void Next() {}
    // The user leaves backward.
    virtual void Prev() {}
    virtual void UpdatePage() {}
    virtual void SetDefaults() {}
    virtual void UpdateObject() {}
    // The user goes back to the start.
    virtual void Home() {}
    // The page has become the wizard's current page (run by the wizard's own page switch only,
    // never by a window restore). Errors raised here are shown; the page stays shown.
    virtual void Shown() {}
    // The buttons the page's state keeps off; applied after every show of the page, also when
    // the page is shown again without a switch (the home button on the start page).
    virtual void HoldButtons() {}

    // Leaves the old registry and joins the new one (null: none).
    void SetOwner(TParamPages *Owner);
    TParamPages *Owner() const { return FOwner; }
    // Position in the registry, -1 when the page is in none.
    int GetIndex() const;

    // True when the page is of the class or of a class derived from it.
    bool IsOfClass(const QString &ClassName) const;
    QString ClassName() const;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Caption) { FCaption = Caption; }
    int Tag() const { return FTag; }
    void SetTag(int Tag) { FTag = Tag; }

    // The page the user came from; "< Назад" returns there.
    TParamPage *PrevPage = nullptr;

protected:
    // Sets NextPageClass from the step graph for this page's class, the chosen item (-1: none)
    // and the controller's flags; leaves it as it was when the graph has no edge.
    void SetNextPageFromGraph(int Item = -1);
    // Double clicks on a page's list act as "Далее >".
    void NextOnDoubleClick();

private:
    friend class TParamPages;
    TParamPages *FOwner = nullptr;
    QString FCaption;
    int FTag = 0;
};

class TParamPages {
public:
    TParamPages() = default;
    // Frees every page, first to last.
    ~TParamPages();
    TParamPages(const TParamPages &) = delete;
    TParamPages &operator=(const TParamPages &) = delete;

    // Number of slots, empty ones included.
    int Count() const { return int(FList.size()); }
    // The page in a slot; null for an empty slot or an index out of range.
    TParamPage *Items(int Index) const;
    int IndexOf(const TParamPage *Page) const;
    // Appends the page (sets its owner) and returns its index.
    int Add(TParamPage *Page);
    // Appends an empty slot.
    int AddEmptySlot();
    // Takes the page out of its slot (the slot stays, empty) and clears its owner.
    void Remove(TParamPage *Page);

    // Index of the first page whose tag equals Tag, else -1.
    int PageIndexByTag(int Tag) const;
    // The first page, in registry order, of the class or of a class derived from it; else null.
    TParamPage *PageByClass(const QString &ClassName) const;
    int PageIndexByClass(const QString &ClassName) const;

    void CloseEvent();
    void UpdatePage();
    void UpdateObject();

private:
    std::vector<TParamPage *> FList;
};

} // namespace wizard
