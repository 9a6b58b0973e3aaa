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
    // Once, after all pages exist and before the saved values are restored.
    virtual void Initialize() {}
    // Each time the page is shown: refresh the controls from the driver.
    virtual void UpdatePage() {}
    // Each time the page is left: write the controls back to the driver.
    virtual void UpdateObject() {}
    // Reserved.
    virtual int LoadDefaults() { return 0; }

    // Moves the page from its list to another (or to none).
    void SetOwner(TPages *Pages);
    TPages *Pages() const { return FPages; }

private:
    friend class TPages;
    TPages *FPages = nullptr;
};

// The ordered list of all pages. Destroying it frees every page still in it.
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
    // Appends the page and records this list in it.
    void InsertItem(TPage *Page);
    // Clears the page's list and removes it.
    void RemoveItem(TPage *Page);
    // The first page of class T or a subclass of it, or nullptr.
    template <class T> T *PageByClass() const
    {
        for (TPage *page : FItems)
            if (auto *found = dynamic_cast<T *>(page))
                return found;
        return nullptr;
    }

private:
    std::vector<TPage *> FItems;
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
