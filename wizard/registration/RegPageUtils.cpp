#include "wizard/registration/RegPageUtils.h"

#include "driver/core/TZelmar.h"
#include "wizard/registration/RegTexts.h"

namespace wizard {

TDisconnectOnExit::~TDisconnectOnExit()
{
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

bool IsValidEmail(const QString &Text)
{
    const qsizetype at = Text.indexOf(QLatin1Char('@'));
    return at > 0 && at < Text.size() - 1;
}

} // namespace wizard
