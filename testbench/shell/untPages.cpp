#include "testbench/shell/untPages.h"

#include "common/Errors.h"
#include "common/ui/MessageBoxes.h"
#include "driver/wrapper/untDriver.h"

#include <QPushButton>
#include <QVariant>
#include <algorithm>
#include <optional>

namespace {

// Marks the buttons that TBaseForm::EnableButtons(False) disabled, so that True enables only
// those.
constexpr const char kDisabledByForm[] = "disabledByForm";
// Marks the controls whose page state holds them disabled.
constexpr const char kHeldDisabled[] = "heldDisabled";

// Every push button below Root, children before their parent, then Root itself.
void ForEachButton(QWidget *Root, const std::function<void(QPushButton *)> &Action)
{
    for (QObject *child : Root->children())
        if (auto *widget = qobject_cast<QWidget *>(child))
            ForEachButton(widget, Action);
    if (auto *button = qobject_cast<QPushButton *>(Root))
        Action(button);
}

// The message of the error that ended Handler, or nothing after success or the silent abort.
std::optional<QString> RunCatching(const std::function<void()> &Handler)
{
    try {
        Handler();
    } catch (const EAbort &) {
    } catch (const EDriverCheck &) {
        // A guarded wrapper call that failed ends the handler like Check: the result panel
        // shows the code.
    } catch (const std::exception &e) {
        return ExceptionMessage(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
    return std::nullopt;
}

} // namespace

void Abort() { throw EAbort(); }

void HoldDisabled(QWidget *Control, bool Held)
{
    Control->setProperty(kHeldDisabled, Held);
    Control->setEnabled(!Held);
}

bool IsHeldDisabled(const QWidget *Control) { return Control->property(kHeldDisabled).toBool(); }

void Check(int ResultCode)
{
    if (ResultCode != 0)
        Abort();
}

void RunGuarded(const std::function<void()> &Handler)
{
    if (const std::optional<QString> error = RunCatching(Handler))
        ShowErrorBox(*error);
}

// --- TBaseForm ----------------------------------------------------------------------------

TBaseForm::TBaseForm(QWidget *Form) : FForm(Form) {}

TBaseForm::~TBaseForm() = default;

void TBaseForm::EnableButtons(bool Value)
{
    ForEachButton(FForm, [this, Value](QPushButton *button) {
        if (!Value) {
            if (!button->isEnabled())
                return;
            if (button->hasFocus())
                FFocusedButton = button;
            button->setProperty(kDisabledByForm, true);
            button->setEnabled(false);
        } else if (button->property(kDisabledByForm).toBool()) {
            button->setProperty(kDisabledByForm, false);
            button->setEnabled(true);
            if (button == FFocusedButton && button->isVisible())
                button->setFocus();
        }
    });
}

void TBaseForm::RunOperation(const std::function<void()> &Operation)
{
    EnableButtons(false);
    const std::optional<QString> error = RunCatching(Operation);
    EnableButtons(true);
    if (error)
        ShowErrorBox(*error);
}

// --- TPage --------------------------------------------------------------------------------

TPage::TPage(QWidget *Parent) : QWidget(Parent), TBaseForm(this) {}

TPage::~TPage() { SetOwner(nullptr); }

void TPage::EnableButtons(bool Value)
{
    if (Value)
        PageNotifier().Change(this, Value);
    ForEachButton(this, [this, Value](QPushButton *button) {
        if (!Value) {
            if (button->hasFocus())
                FFocusedButton = button;
            button->setEnabled(false);
        } else if (!IsHeldDisabled(button)) {
            button->setEnabled(true);
            if (button == FFocusedButton)
                button->setFocus();
        }
    });
    if (!Value)
        PageNotifier().Change(this, Value);
}

void TPage::SetOwner(TPages *Pages, const TPage *After)
{
    if (FPages)
        FPages->RemoveItem(this);
    if (Pages)
        Pages->InsertItem(this, After);
}

// --- TPages -------------------------------------------------------------------------------

TPages::~TPages()
{
    // Each page takes itself out of the list while it is destroyed, also a page destroyed
    // with the group page that holds it, so the list is read afresh on every pass.
    while (!FItems.empty())
        delete FItems.back();
}

int TPages::GetItemIndex(const TPage *Page) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), Page);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TPages::InsertItem(TPage *Page, const TPage *After)
{
    const auto anchor = std::find(FItems.begin(), FItems.end(), After);
    FItems.insert(anchor == FItems.end() ? FItems.end() : anchor + 1, Page);
    Page->FPages = this;
}

void TPages::RemoveItem(TPage *Page)
{
    Page->FPages = nullptr;
    FItems.erase(std::remove(FItems.begin(), FItems.end(), Page), FItems.end());
    DropPending(Page);
}

void TPages::AddPending(const TPage *Anchor, const QMetaObject *Class, std::function<void()> Make)
{
    FPending.push_back({Anchor, Class, std::move(Make)});
}

void TPages::DropPending(const TPage *Anchor)
{
    std::erase_if(FPending, [Anchor](const TPending &p) { return p.Anchor == Anchor; });
}

bool TPages::HasPending(const TPage *Anchor) const
{
    return std::any_of(FPending.begin(), FPending.end(), [Anchor](const TPending &p) { return p.Anchor == Anchor; });
}

bool TPages::MakePendingOf(const TPage *Anchor, const QMetaObject &Class)
{
    const auto match = std::find_if(FPending.begin(), FPending.end(), [&](const TPending &p) {
        return p.Anchor == Anchor && p.Class->inherits(&Class);
    });
    if (match == FPending.end())
        return false;
    // The announcements go before the pages are made, so a lookup made meanwhile does not
    // come back here.
    const std::function<void()> make = match->Make;
    DropPending(Anchor);
    make();
    return true;
}

// --- TPageNotifier ------------------------------------------------------------------------

void TPageNotifier::Change(TPage *Sender, bool Value)
{
    if (FOnChange)
        FOnChange(Sender, Value);
}

TPageNotifier &PageNotifier()
{
    static TPageNotifier notifier;
    return notifier;
}
