/*
 * Saves and restores form controls through WalkControls, which walks the widget tree and builds a
 * dotted name for each control. SaveControl and LoadControl then pick the store call by the
 * control's type. SavedNameOf rebuilds the same name from a widget upward. The date functions
 * convert date-time pickers to and from the stored double, and the Tag lives in a dynamic Qt
 * property that any QObject can carry.
 */
#include "common/ui/untUtilControls.h"

#include "common/RegistryStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QVariant>
#include <cmath>
#include <functional>

namespace {

constexpr const char kTagProperty[] = "tag";
constexpr int kMaxSavedText = 4096;
constexpr qint64 kMsPerDay = 24LL * 60 * 60 * 1000;

const QDate &DelphiEpoch()
{
    // Day 0 of the stored dates.
    static const QDate epoch(1899, 12, 30);
    return epoch;
}

// Qt's own parts of a compound widget (the pages of a tab widget, a scroll area's viewport).
bool IsQtInternal(const QWidget *W) { return W->objectName().startsWith(QLatin1String("qt_")); }

// Controls whose children are their own parts, never controls of the form.
bool IsValueControl(const QWidget *W)
{
    return qobject_cast<const QAbstractSpinBox *>(W) || qobject_cast<const QComboBox *>(W)
        || qobject_cast<const QLineEdit *>(W) || qobject_cast<const QTextEdit *>(W)
        || qobject_cast<const QPlainTextEdit *>(W) || qobject_cast<const QAbstractButton *>(W);
}

// Visits every control below Container in child order, with its value name.
void WalkControls(const QString &Prefix, QWidget *Container,
                  const std::function<void(QWidget *, const QString &)> &Visit)
{
    for (QObject *child : Container->children()) {
        auto *control = qobject_cast<QWidget *>(child);
        // A Tag of kTagNoSave skips the control and, since the walk does not descend into it, all
        // its children.
        if (!control || GetTag(control) == kTagNoSave)
            continue;
        // Internal widgets pass their children on under the same prefix, so a tab page adds no
        // part to the name.
        if (IsQtInternal(control)) {
            WalkControls(Prefix, control, Visit);
            continue;
        }
        // For Prefix "Options" and a check box "chkLog" inside a group box "gbMain", the check box
        // is named "Options.gbMain.chkLog".
        const QString name = Prefix + u'.' + control->objectName();
        // Value controls are not descended, so a spin box's inner line edit is not saved as a
        // control of its own. Containers are visited too, after their children, and SaveControl
        // and LoadControl pass over them.
        if (!IsValueControl(control))
            WalkControls(name, control, Visit);
        Visit(control, name);
    }
}

QString SavedText(const QString &Text) { return Text.left(kMaxSavedText); }

void SaveControl(QWidget *Control, const QString &Name, TRegistryStore &Store)
{
    // QDateEdit and QTimeEdit derive from QDateTimeEdit and are stored the same way.
    if (auto *dateTime = qobject_cast<QDateTimeEdit *>(Control)) {
        Store.WriteDateTime(Name, DateTimeToDelphiDate(dateTime->dateTime()));
    } else if (auto *spin = qobject_cast<QSpinBox *>(Control)) {
        Store.WriteInteger(Name, spin->value());
    } else if (auto *edit = qobject_cast<QLineEdit *>(Control)) {
        if (!edit->isReadOnly())
            Store.WriteString(Name, SavedText(edit->text()));
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(Control)) {
        if (!memo->isReadOnly())
            Store.WriteString(Name, SavedText(memo->toPlainText()));
    } else if (auto *richMemo = qobject_cast<QTextEdit *>(Control)) {
        if (!richMemo->isReadOnly())
            Store.WriteString(Name, SavedText(richMemo->toPlainText()));
    } else if (auto *combo = qobject_cast<QComboBox *>(Control)) {
        Store.WriteInteger(Name, combo->currentIndex());
    } else if (auto *check = qobject_cast<QCheckBox *>(Control)) {
        Store.WriteBool(Name, check->isChecked());
    } else if (auto *radio = qobject_cast<QRadioButton *>(Control)) {
        Store.WriteBool(Name, radio->isChecked());
    }
}

void LoadControl(QWidget *Control, const QString &Name, TRegistryStore &Store)
{
    if (auto *dateTime = qobject_cast<QDateTimeEdit *>(Control)) {
        // A stored NaN or infinity is ignored, leaving the picker's value as it is.
        if (const auto value = Store.ReadDateTime(Name); value && std::isfinite(*value))
            dateTime->setDateTime(DelphiDateToDateTime(*value));
    } else if (auto *spin = qobject_cast<QSpinBox *>(Control)) {
        if (const auto value = Store.ReadInteger(Name))
            spin->setValue(*value);
    } else if (auto *edit = qobject_cast<QLineEdit *>(Control)) {
        if (edit->isReadOnly())
            return;
        if (const auto value = Store.ReadString(Name))
            edit->setText(SavedText(*value));
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(Control)) {
        if (memo->isReadOnly())
            return;
        if (const auto value = Store.ReadString(Name))
            memo->setPlainText(SavedText(*value));
    } else if (auto *richMemo = qobject_cast<QTextEdit *>(Control)) {
        if (richMemo->isReadOnly())
            return;
        if (const auto value = Store.ReadString(Name))
            richMemo->setPlainText(SavedText(*value));
    } else if (auto *combo = qobject_cast<QComboBox *>(Control)) {
        if (const auto value = Store.ReadInteger(Name))
            combo->setCurrentIndex(*value < 0 || *value >= combo->count() ? 0 : *value);
    } else if (auto *check = qobject_cast<QCheckBox *>(Control)) {
        if (const auto value = Store.ReadBool(Name))
            check->setChecked(*value);
    } else if (auto *radio = qobject_cast<QRadioButton *>(Control)) {
        if (const auto value = Store.ReadBool(Name))
            radio->setChecked(*value);
    }
}

} // namespace

int GetTag(const QObject *Control) { return Control->property(kTagProperty).toInt(); }

void SetTag(QObject *Control, int Tag) { Control->setProperty(kTagProperty, Tag); }

void SaveControlParams(const QString &Prefix, QWidget *Container, TRegistryStore &Store)
{
    WalkControls(Prefix, Container, [&Store](QWidget *control, const QString &name) { SaveControl(control, name, Store); });
}

void LoadControlParams(const QString &Prefix, QWidget *Container, TRegistryStore &Store)
{
    WalkControls(Prefix, Container, [&Store](QWidget *control, const QString &name) { LoadControl(control, name, Store); });
}

QString SavedNameOf(const QString &Prefix, const QWidget *Form, const QWidget *Part)
{
    QStringList parts;
    // The walk stops at Form, which adds nothing, so when Part is Form itself the name is Prefix
    // alone. "qt_" widgets are skipped here as in WalkControls, so the two names agree.
    for (const QWidget *w = Part; w && w != Form; w = w->parentWidget())
        if (!IsQtInternal(w))
            parts.prepend(w->objectName());
    parts.prepend(Prefix);
    return parts.join(u'.');
}

void SelectFirstItems(QWidget *Container)
{
    // findChildren searches every level and ignores Tags, so lists inside a kTagNoSave control are
    // reset too.
    for (QComboBox *combo : Container->findChildren<QComboBox *>())
        if (combo->count() > 0)
            combo->setCurrentIndex(0);
}

double DateTimeToDelphiDate(const QDateTime &Value)
{
    // Example: 1900-01-01 12:00 is 2 days after the epoch plus 0.5 of a day, giving 2.5.
    const qint64 days = DelphiEpoch().daysTo(Value.date());
    const double dayFraction = static_cast<double>(Value.time().msecsSinceStartOfDay()) / kMsPerDay;
    // Before the epoch the day count is negative and the time of day still counts forward,
    // so -1.25 is 1899-12-29 06:00.
    return days >= 0 ? static_cast<double>(days) + dayFraction : static_cast<double>(days) - dayFraction;
}

QDateTime DelphiDateToDateTime(double Value)
{
    double wholeDays = 0;
    // modf keeps the sign on both parts, so fabs makes the time of day positive: -1.25 splits into
    // -1 days and 0.25, which is 06:00 on 1899-12-29.
    const double fraction = std::fabs(std::modf(Value, &wholeDays));
    qint64 ms = std::llround(fraction * kMsPerDay);
    qint64 days = static_cast<qint64>(wholeDays);
    // Rounding can give a full day of milliseconds: 0.9999999999 rounds to 86400000 ms and becomes
    // 1899-12-31 00:00.
    if (ms >= kMsPerDay) {
        // The time of day runs forward on both sides of the epoch.
        ms -= kMsPerDay;
        days += 1;
    }
    return QDateTime(DelphiEpoch().addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}
