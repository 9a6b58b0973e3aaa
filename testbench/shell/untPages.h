#pragma once
// The page framework of the bench: the form base class, the test page base class, the list of
// pages, the notifier that tells the main window when an operation starts and ends, and the
// frame that every button handler runs its operation in.
//
// A handler is written as
//     RunOperation([&] {
//         Driver()->SetSomeInput(...);              // write the inputs
//         Check(Driver()->SomeMethod());            // one call; a non-zero code ends silently
//         edtOutput->setText(...);                  // show the outputs
//     });

#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <vector>

class QPushButton;
class TPages;

// The silent abort: ends the current handler without an error box.
class EAbort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// Ends the current handler silently.
[[noreturn]] void Abort();
// Holds a control disabled for as long as the page's state asks (a start button while its
// worker runs): a page's EnableButtons(True) at the end of any operation leaves it disabled.
// Releasing the hold enables the control.
void HoldDisabled(QWidget *Control, bool Held);
bool IsHeldDisabled(const QWidget *Control);
// Ends the current handler silently when the driver's result code is not 0.
void Check(int ResultCode);
// Runs an event handler: the silent abort (also a failed guarded call of the driver wrapper)
// ends it quietly; any other error shows its message in the error box. Nothing escapes into
// the event loop.
void RunGuarded(const std::function<void()> &Handler);

// Base of every form of the bench (pages, main window, dialogs). Mixed into a widget class:
//     class TfmX : public QDialog, public TBaseForm { ... TfmX() : TBaseForm(this) ... }
class TBaseForm {
public:
    explicit TBaseForm(QWidget *Form);
    virtual ~TBaseForm();
    TBaseForm(const TBaseForm &) = delete;
    TBaseForm &operator=(const TBaseForm &) = delete;

    // Disables the form's enabled push buttons (False) and later enables exactly those again
    // (True), giving the focus back to the button that had it.
    virtual void EnableButtons(bool Value);

    // The frame around one operation: EnableButtons(False), the operation, EnableButtons(True)
    // on every exit; an error other than the silent abort is then shown in the error box.
    void RunOperation(const std::function<void()> &Operation);

    QWidget *Form() const { return FForm; }

protected:
    // The button that had the focus when the buttons were last disabled.
    QPointer<QPushButton> FFocusedButton;

private:
    QWidget *FForm;
};

// A test page. The main window creates it, places it on a tab of its group and calls the
// operations below; every control it holds is saved and restored by its object name.
class TPage : public QWidget, public TBaseForm {
    Q_OBJECT
public:
    explicit TPage(QWidget *Parent = nullptr);
    ~TPage() override;

    // Disables (False) or enables (True) every push button of the page and tells the main
    // window (through the page notifier). True enables all of them, also those the page had
    // disabled before, except the buttons its state holds disabled (HoldDisabled). False
    // disables the buttons before the main window is told, so that nothing the main window lets
    // run meanwhile (a second click on the same button) can start another operation.
    void EnableButtons(bool Value) override;
    // Once, after the page and the others of its group are made and before its saved values
    // are restored.
    virtual void Initialize() {}
    // Each time the page is shown: refresh the controls from the driver.
    virtual void UpdatePage() {}
    // Each time the page is left: write the controls back to the driver.
    virtual void UpdateObject() {}
    // Reserved.
    virtual int LoadDefaults() { return 0; }

    // Moves the page from its list to another (or to none): right after After when given,
    // else to the end.
    void SetOwner(TPages *Pages, const TPage *After = nullptr);
    TPages *Pages() const { return FPages; }

private:
    friend class TPages;
    TPages *FPages = nullptr;
};

// The ordered list of all pages. Destroying it frees every page still in it.
//
// Pages that are made only when first needed are announced beforehand (AddPending): each by
// its class, after the page they will be listed behind once made (their anchor, the group page
// that holds them). A lookup by class that meets such a page makes it there and then.
class TPages {
public:
    TPages() = default;
    ~TPages();
    TPages(const TPages &) = delete;
    TPages &operator=(const TPages &) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    TPage *Items(int Index) const { return FItems.at(static_cast<size_t>(Index)); }
    // Position of the page, or -1.
    int GetItemIndex(const TPage *Page) const;
    // Inserts the page right after After (at the end without After, or when After is not
    // listed) and records this list in it.
    void InsertItem(TPage *Page, const TPage *After = nullptr);
    // Clears the page's list and removes it.
    void RemoveItem(TPage *Page);

    // Announces a page of class Class, made by Make together with the other pages announced
    // after the same Anchor; Make lists them right after Anchor.
    void AddPending(const TPage *Anchor, const QMetaObject *Class, std::function<void()> Make);
    // Forgets the pages announced after Anchor: they are made now, or never will be.
    void DropPending(const TPage *Anchor);
    bool HasPending(const TPage *Anchor) const;

    // The first page of class T or a subclass of it, or nullptr; a page of that class not made
    // yet is made first.
    template <class T> T *PageByClass()
    {
        for (TPage *page : FItems) {
            if (auto *found = dynamic_cast<T *>(page))
                return found;
            if (MakePendingOf(page, T::staticMetaObject))
                return PageByClass<T>();
        }
        return nullptr;
    }

private:
    struct TPending {
        const TPage *Anchor;
        const QMetaObject *Class;
        std::function<void()> Make;
    };
    // Makes the pages announced after Anchor when one of them is of class Class or a subclass
    // of it; true when it did.
    bool MakePendingOf(const TPage *Anchor, const QMetaObject &Class);

    std::vector<TPage *> FItems;
    std::vector<TPending> FPending;
};

// The one notifier of operation start (False) and end (True); the main window listens.
class TPageNotifier {
public:
    using TChangeEvent = std::function<void(TPage *Sender, bool Value)>;
    void SetOnChange(TChangeEvent Handler) { FOnChange = std::move(Handler); }
    const TChangeEvent &OnChange() const { return FOnChange; }
    // Raises OnChange when a handler is set.
    void Change(TPage *Sender, bool Value);

private:
    TChangeEvent FOnChange;
};

TPageNotifier &PageNotifier();
