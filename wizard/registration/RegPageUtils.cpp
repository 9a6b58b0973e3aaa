/*
 * Helpers shared by the registration pages: a scope guard that drops the register connection, the
 * error for an empty field, a strict decimal parser, a factory for edit fields and a loose e-mail
 * check.
 */
#include "wizard/registration/RegPageUtils.h"

#include "driver/core/TZelmar.h"
#include "wizard/registration/RegTexts.h"

#include <QLineEdit>

namespace wizard {

TDisconnectOnExit::~TDisconnectOnExit()
{
    // The destructor also runs while an exception unwinds the stack, so a failing CheckResult
    // inside the guarded block still disconnects.
    FDriver.Disconnect();
}

EError EmptyValueError(const QString &Name)
{
    return EError(RegRes(N_("Введите значение \"%1\"!")).arg(Name));
}

void CheckNotEmpty(const QString &Text, const QString &Name)
{
    if (Text.isEmpty())
        throw EmptyValueError(Name);
}

std::optional<qint64> DecimalNumber(const QString &Text, qint64 Min, qint64 Max)
{
    const QString text = Text.trimmed();
    // Here digits is the index of the first digit: 1 after a leading sign, 0 otherwise.
    const qsizetype digits = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
    // Text that is empty or only a sign is rejected, as in "-", where 1 >= 1. At most 18 digits
    // are allowed, so toLongLong cannot overflow a qint64.
    if (digits >= text.size() || text.size() - digits > 18)
        return std::nullopt;
    // Only ASCII digits may follow the sign, so "0x1F", "1e3" and "1 2" are all rejected.
    for (qsizetype i = digits; i < text.size(); ++i)
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return std::nullopt;
    const qint64 n = text.toLongLong();
    if (n < Min || n > Max)
        return std::nullopt;
    return n;
}

QLineEdit *MakeEdit(QWidget *Parent, const char *Name, int MaxLength)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(QLatin1String(Name));
    edit->setMaxLength(MaxLength);
    return edit;
}

bool IsValidEmail(const QString &Text)
{
    const qsizetype at = Text.indexOf(QLatin1Char('@'));
    // indexOf gives the first at sign, or -1 when there is none. "a@b" gives 1, which passes; "@b"
    // gives 0 and fails; "a@" gives 1, which equals size-1, and fails.
    return at > 0 && at < Text.size() - 1;
}

} // namespace wizard
