/*
 * Keeps a two-way link between each page's FOwner and its slot in an owner's FList, with Add and
 * Remove updating both sides. Removing a page nulls its slot instead of erasing it, so the other
 * pages keep their indices. A page found by class name matches its own class or any base class,
 * ignoring the namespace. SetNextPageFromGraph asks the step graph for the next class using the
 * controller's mode flags.
 */
#include "wizard/frame/ParamPage.h"

#include "wizard/frame/StepGraph.h"
#include "wizard/frame/untController.h"

#include <QMetaObject>
#include <algorithm>
#include <cstring>

namespace wizard {

TParamPage::TParamPage(QWidget *Parent) : QWidget(Parent) {}

// Unlinking here keeps the owner from holding a dangling pointer.
TParamPage::~TParamPage()
{
    if (FOwner)
        FOwner->Remove(this);
}

// When Owner is null, Remove both clears the slot and resets FOwner. Otherwise Add sets FOwner.
void TParamPage::SetOwner(TParamPages *Owner)
{
    if (FOwner == Owner)
        return;
    if (FOwner)
        FOwner->Remove(this);
    if (Owner)
        Owner->Add(this);
}

int TParamPage::GetIndex() const
{
    return FOwner ? FOwner->IndexOf(this) : -1;
}

namespace {

// A meta object's class name without its namespace: pages are named by their class alone.
QLatin1String PlainClassName(const QMetaObject *MetaObject)
{
    const char *name = MetaObject->className();
    // strrchr finds the last ':', so "wizard::TfmINN" becomes "TfmINN". A name with no colon is
    // kept whole.
    const char *plain = std::strrchr(name, ':');
    return QLatin1String(plain ? plain + 1 : name);
}

} // namespace

bool TParamPage::IsOfClass(const QString &ClassName) const
{
    // Walking superClass up to QObject is what lets a derived page answer for its base page class.
    for (const QMetaObject *mo = metaObject(); mo; mo = mo->superClass())
        if (ClassName == PlainClassName(mo))
            return true;
    return false;
}

QString TParamPage::ClassName() const
{
    return PlainClassName(metaObject());
}

void TParamPage::SetNextPageFromGraph(int Item)
{
    TController &c = Controller();
    TStepContext context;
    context.Item = Item;
    context.X5Mode = c.X5Mode;
    context.OFDSettingMode = c.IsOFDSettingMode;
    // When the graph has no next class, NextPageClass keeps its earlier value.
    if (const auto next = NextPageClassFor(ClassName(), context))
        c.NextPageClass = *next;
}

void TParamPage::NextOnDoubleClick()
{
    Controller().Next();
}

TParamPages::~TParamPages()
{
    // A page leaving on destruction empties its slot; walk a copy.
    const std::vector<TParamPage *> pages = FList;
    for (TParamPage *page : pages) {
        if (!page)
            continue;
        // Clearing FOwner first stops the page's destructor from calling Remove on this list while
        // it is being torn down.
        page->FOwner = nullptr;
        delete page;
    }
}

TParamPage *TParamPages::Items(int Index) const
{
    // Returns null both for an index out of range and for an empty slot.
    return Index >= 0 && Index < Count() ? FList[size_t(Index)] : nullptr;
}

int TParamPages::IndexOf(const TParamPage *Page) const
{
    if (!Page)
        return -1;
    const auto it = std::find(FList.begin(), FList.end(), Page);
    return it == FList.end() ? -1 : int(it - FList.begin());
}

int TParamPages::Add(TParamPage *Page)
{
    if (Page->FOwner && Page->FOwner != this)
        Page->FOwner->Remove(Page);
    // Adding a page that is already here returns its current index, so it never takes a second
    // slot.
    if (Page->FOwner == this)
        return IndexOf(Page);
    FList.push_back(Page);
    Page->FOwner = this;
    return Count() - 1;
}

int TParamPages::AddEmptySlot()
{
    // An empty slot holds a position, so later slots keep the indices of the registry.
    FList.push_back(nullptr);
    return Count() - 1;
}

void TParamPages::Remove(TParamPage *Page)
{
    for (TParamPage *&slot : FList)
        if (slot == Page)
            slot = nullptr;
    if (Page && Page->FOwner == this)
        Page->FOwner = nullptr;
}

int TParamPages::PageIndexByTag(int Tag) const
{
    for (int i = 0; i < Count(); ++i)
        if (FList[size_t(i)] && FList[size_t(i)]->Tag() == Tag)
            return i;
    return -1;
}

TParamPage *TParamPages::PageByClass(const QString &ClassName) const
{
    return Items(PageIndexByClass(ClassName));
}

int TParamPages::PageIndexByClass(const QString &ClassName) const
{
    // The first match in slot order wins, so a base-class name finds the first page derived from
    // it.
    for (int i = 0; i < Count(); ++i)
        if (FList[size_t(i)] && FList[size_t(i)]->IsOfClass(ClassName))
            return i;
    return -1;
}

void TParamPages::CloseEvent()
{
    // Forwards to each present page in slot order and skips empty slots.
    for (TParamPage *page : FList)
        if (page)
            page->CloseEvent();
}

void TParamPages::UpdatePage()
{
    for (TParamPage *page : FList)
        if (page)
            page->UpdatePage();
}

void TParamPages::UpdateObject()
{
    for (TParamPage *page : FList)
        if (page)
            page->UpdateObject();
}

} // namespace wizard
