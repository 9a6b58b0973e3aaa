/*
 * Asks the user before the inspector's password goes to the register, unless the driver's entered
 * inspector password already equals its current password.
 */
#include "testbench/pages/service/untTaxOfficer.h"

#include "common/LangUtils.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageDialogs.h"

bool ConfirmTaxPassword(QWidget *Page, TDriver &Driver)
{
    if (Driver.EnteredTaxPassword() == Driver.Password())
        return true;
    // The resource text carries a literal %d, which is replaced here with the password as a
    // decimal number, not passed through printf-style formatting.
    const QString text = GetRes("Будет введен пароль налогового инспектора (%d)").replace(QStringLiteral("%d"), QString::number(Driver.Password())) +
                         QLatin1Char('\n') + GetRes("В случае ошибки принтер будет заблокирован до ввода правильного пароля.") +
                         QLatin1Char('\n') + GetRes("Продолжить?");
    return WarnYesNo(Page, GetRes("Внимание!"), text);
}
