/*
 * Keeps a line edit to decimal digits. Typed printable text other than a single digit is
 * swallowed. The Paste shortcut, the context menu's paste action and the middle-button selection
 * paste each read their text first, run CheckPastedPassword on it inside RunGuarded, and insert it
 * only when no error is thrown. Drops are turned off, so dragged text cannot enter unchecked.
 */
#include "testbench/shell/untPasswordEdit.h"

#include "common/LangUtils.h"
#include "common/StrictConvert.h"
#include "testbench/shell/untPages.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace {

// The length is checked before the integer conversion, so a paste of 1025 digits is refused with
// the field's own message.
constexpr int kMaxPastedLength = 1024;

// Non-printable key text passes through, so editing keys and shortcuts still reach QLineEdit.
// Printable text passes only as exactly one character from '0' to '9': "7" passes, while "a" or a
// two-character text is refused.
bool IsTypedCharacterAllowed(const QString &Text)
{
    // Only printable characters are filtered: editing keys and shortcuts carry none.
    if (Text.isEmpty() || !Text.at(0).isPrint())
        return true;
    return Text.size() == 1 && Text.at(0) >= u'0' && Text.at(0) <= u'9';
}

} // namespace

void CheckPastedPassword(const QString &Text)
{
    if (Text.size() > kMaxPastedLength)
        throw EError(GetRes("Некорректное значение в поле \"Password\""));
    // The converted value is discarded; the call is there only for the error a non-integer text
    // raises.
    StrToInt32Strict(Text);
}

TPasswordEdit::TPasswordEdit(QWidget *Parent) : QLineEdit(Parent)
{
    // Dropped text would bypass the paste check.
    setAcceptDrops(false);
}

void TPasswordEdit::PasteChecked()
{
    const QString text = QApplication::clipboard()->text();
    // The insert sits after the check in the same block, so a throw from the check leaves the
    // field untouched.
    RunGuarded([&] {
        CheckPastedPassword(text);
        insert(text);
    });
}

void TPasswordEdit::keyPressEvent(QKeyEvent *Event)
{
    // Ctrl+V carries no printable text. Without this branch the filter would let it through to
    // QLineEdit's own paste, which does no check.
    if (Event->matches(QKeySequence::Paste)) {
        PasteChecked();
        return;
    }
    if (!IsTypedCharacterAllowed(Event->text())) {
        Event->accept();
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

void TPasswordEdit::contextMenuEvent(QContextMenuEvent *Event)
{
    QMenu *menu = createStandardContextMenu();
    for (QAction *action : menu->actions()) {
        // Disconnecting every connection of the standard paste action drops QLineEdit's own paste,
        // and the checked paste is connected in its place.
        if (action->objectName() == QLatin1String("edit-paste")) {
            action->disconnect();
            connect(action, &QAction::triggered, this, &TPasswordEdit::PasteChecked);
        }
    }
    // popup does not block, so the menu is set to delete itself when it closes rather than being
    // freed here.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(Event->globalPos());
}

void TPasswordEdit::mouseReleaseEvent(QMouseEvent *Event)
{
    // The X11 selection paste of the middle button goes through the same check.
    if (Event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection() && !isReadOnly()) {
        const QString text = QApplication::clipboard()->text(QClipboard::Selection);
        RunGuarded([&] {
            CheckPastedPassword(text);
            insert(text);
        });
        // Returning skips the base handler, which would otherwise paste the selection a second
        // time, unchecked.
        return;
    }
    QLineEdit::mouseReleaseEvent(Event);
}

void TPasswordEdit::focusOutEvent(QFocusEvent *Event)
{
    // The base handling runs first, so Left is emitted after the field has taken in its loss of
    // focus.
    QLineEdit::focusOutEvent(Event);
    emit Left();
}
