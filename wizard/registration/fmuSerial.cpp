/*
 * Page for entering the register's factory serial number. Shown reads the serial from the
 * register; if one is already set, it shows that serial in a disabled field with a note, otherwise
 * it leaves the field empty and editable. An event filter limits the keys the field accepts and,
 * on Enter, replaces a scanned "a;b;serial" line with the serial alone. Next writes the serial
 * only when the register still has none and the field is not empty, then moves on.
 */
#include "wizard/registration/fmuSerial.h"

#include "common/ui/MessageBoxes.h"
#include "driver/core/TZelmar.h"
#include "wizard/frame/WizardText.h"
#include "wizard/frame/untController.h"
#include "wizard/registration/RegPageUtils.h"
#include "wizard/registration/RegTexts.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace wizard {

namespace {

// Used as the field's maximum length.
constexpr int kSerialLength = 20;

// Keys the field takes: backspace, "-", ";", digits, Latin letters and characters from 123 up.
bool AcceptedCharacter(QChar Ch)
{
    const char16_t c = Ch.unicode();
    return c == '-' || c == ';' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 123;
}

} // namespace

bool IsEmptySerial(const QString &Serial)
{
    // For example, "" and "000" count as empty, but "0010" does not.
    for (QChar ch : Serial)
        if (ch != QLatin1Char('0'))
            return false;
    return true;
}

QString ScannedSerial(const QString &Text)
{
    const QStringList fields = Text.split(QLatin1Char(';'));
    // For example, "x;y;ABC123;z" gives "ABC123", while "x;y" has only two fields and comes back
    // unchanged.
    return fields.size() > 2 ? fields.at(2) : Text;
}

TfmEnterSerial::TfmEnterSerial(QWidget *Parent) : TParamPage(Parent)
{
    edtSerial = new QLineEdit(this);
    edtSerial->setObjectName(QStringLiteral("edtSerial"));
    edtSerial->setMaxLength(kSerialLength);
    edtSerial->setMaximumWidth(260);
    edtSerial->installEventFilter(this);
    lblEntered = new QLabel(this);
    lblEntered->setObjectName(QStringLiteral("lblEntered"));
    SetLabelText(lblEntered, RegRes(N_("Заводской номер уже введен. Нажмите \"Далее\"")));
    lblEntered->hide();
    auto *fields = new QFormLayout;
    fields->addRow(RegRes(N_("Заводской номер:")), edtSerial);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(lblEntered);
    layout->addStretch(1);
}

bool TfmEnterSerial::eventFilter(QObject *Watched, QEvent *Event)
{
    // Only key presses in the serial field are filtered; everything else goes to the base class.
    if (Watched != edtSerial || Event->type() != QEvent::KeyPress)
        return TParamPage::eventFilter(Watched, Event);
    auto *key = static_cast<QKeyEvent *>(Event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // A scanner ends its "a;b;serial" with Enter: keep the serial, swallow the key.
        const QString text = edtSerial->text();
        if (text.split(QLatin1Char(';')).size() > 2) {
            edtSerial->setText(ScannedSerial(text));
            edtSerial->setCursorPosition(int(edtSerial->text().size()));
        }
        // Enter is swallowed even when there is no scanned line, so it never reaches the page.
        return true;
    }
    // Backspace and keys that produce no text, such as arrows or modifiers, pass through.
    if (key->key() == Qt::Key_Backspace || key->text().isEmpty())
        return false;
    // A single rejected character swallows the whole key event.
    for (QChar ch : key->text())
        if (!AcceptedCharacter(ch))
            return true;
    return false;
}

QString TfmEnterSerial::ReadSerial()
{
    TZelmar &d = WizardDriver();
    // Both callers hold the guard object while this runs. CheckResult turns a failed read into an
    // exception.
    CheckResult(d, d.ReadSerialNumber());
    return d.SerialNumber();
}

void TfmEnterSerial::Shown()
{
    TZelmar &d = WizardDriver();
    TDisconnectOnExit disconnect(d);
    const QString serial = ReadSerial();
    // If the register already has a non-empty serial, it is kept: the field is disabled and shows
    // that serial.
    const bool entered = !IsEmptySerial(serial);
    lblEntered->setVisible(entered);
    edtSerial->setEnabled(!entered);
    edtSerial->setText(entered ? serial : QString());
    if (!entered)
        edtSerial->setFocus();
}

void TfmEnterSerial::Next()
{
    TZelmar &d = WizardDriver();
    {
        TDisconnectOnExit disconnect(d);
        const QString entered = ScannedSerial(edtSerial->text()).trimmed();
        // Nothing is written when the register already has a serial or the field is empty. In both
        // cases Next simply moves on.
        if (IsEmptySerial(ReadSerial()) && !entered.isEmpty()) {
            if (IsEmptySerial(ReadSerial())) {
                // The value is first set on the driver and then written by the parameterless call.
                // On success the user is told to restart the device.
                d.SetSerialNumber(entered);
                CheckResult(d, d.SetSerialNumber());
                ShowInfoBox(ApplicationTitle(), RegRes(N_("Заводской номер успешно введен!\nПерезагрузите устройство")));
            } else {
                // The serial the register has now, not whatever an earlier table read left behind.
                ShowWarningBox(RegRes(N_("Внимание")), RegRes(N_("Заводской номер уже введен!\n")) + d.SerialNumber());
            }
        }
    }
    SetNextPageFromGraph();
}

} // namespace wizard
