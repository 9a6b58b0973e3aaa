#pragma once
// Small pieces the registration pages share.

#include "common/Errors.h"

#include <QString>
#include <optional>

class QLineEdit;
class QWidget;

class TZelmar;

namespace wizard {

// Ends the page's access to the register when the step ends, also when it fails.
class TDisconnectOnExit {
public:
    explicit TDisconnectOnExit(TZelmar &Driver) : FDriver(Driver) {}
    ~TDisconnectOnExit();
    TDisconnectOnExit(const TDisconnectOnExit &) = delete;
    TDisconnectOnExit &operator=(const TDisconnectOnExit &) = delete;

private:
    TZelmar &FDriver;
};

// "Введите значение "<Name>"!"
EError EmptyValueError(const QString &Name);
// Raises EmptyValueError when Text is empty.
void CheckNotEmpty(const QString &Text, const QString &Name);
// A number written in decimal digits (an optional sign; blanks around it allowed) within
// Min..Max; nothing for any other text, hexadecimal and overflow included.
std::optional<qint64> DecimalNumber(const QString &Text, qint64 Min, qint64 Max);
// An edit field with its object name and the longest text it takes.
QLineEdit *MakeEdit(QWidget *Parent, const char *Name, int MaxLength);
// An e-mail address has an at sign that is neither its first nor its last character.
bool IsValidEmail(const QString &Text);

} // namespace wizard
