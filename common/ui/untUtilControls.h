#pragma once
// Saving and restoring the values of a form's controls in the settings store, keyed by the path
// of the controls' object names, and the Tag marker that controls use to opt out.

#include <QString>

class QWidget;
class QObject;
class TRegistryStore;

// A control with this Tag is left out of saving and restoring, with everything inside it.
inline constexpr int kTagNoSave = 1000;

// The control's Tag: a small integer kept with the widget (0 when never set).
int GetTag(const QObject *Control);
void SetTag(QObject *Control, int Tag);

// Saves the value of every control below Container into the store's open key, each under
// Prefix + "." + the path of object names down to it. Spin boxes, edits and memos that are
// not read-only (first 4096 characters), drop-down lists (item index), check boxes and radio
// buttons, and date-time pickers (8-byte date) are stored; a control with Tag 1000 and all
// it contains is skipped. Qt's own inner widgets ("qt_" names) add no part to the path.
void SaveControlParams(const QString &Prefix, QWidget *Container, TRegistryStore &Store);
// Restores what SaveControlParams saved. Missing values leave the control as it is; a list
// index outside the list selects the first item.
void LoadControlParams(const QString &Prefix, QWidget *Container, TRegistryStore &Store);
// The name under which SaveControlParams(Prefix, Form, ...) keeps the values below Part, a
// widget inside Form: restoring Part alone is LoadControlParams(SavedNameOf(...), Part, ...).
QString SavedNameOf(const QString &Prefix, const QWidget *Form, const QWidget *Part);
// Selects the first item of every drop-down list below Container.
void SelectFirstItems(QWidget *Container);

// Days since 1899-12-30 with the time of day as the fraction, and back.
class QDateTime;
double DateTimeToDelphiDate(const QDateTime &Value);
QDateTime DelphiDateToDateTime(double Value);
