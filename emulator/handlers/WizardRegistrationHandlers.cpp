// Commands the registration wizard needs from the register beyond the fiscal storage's own:
// the factory serial number and the clock.
#include "emulator/engine/Clock.h"
#include "emulator/engine/IdentityCells.h"
#include "emulator/engine/StatusState.h"
#include "emulator/handlers/Handlers.h"
#include "emulator/store/Store.h"

#include <cmath>

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;

namespace {

constexpr int kResultSerialAlreadySet = 0x73;        // "Команда не поддерживается в данном режиме"
constexpr int kResultBadParameter = 0x33;
constexpr int kResultDateMismatch = 0x7C;             // "Не совпадает дата"
constexpr int kResultConfirmDate = 0xC0;              // a date to confirm was not set
const QString kPendingDate = QStringLiteral("clock.pendingDate");

bool isEmptySerial(const QString &serial)
{
    for (QChar ch : serial)
        if (ch != QLatin1Char('0'))
            return false;
    return true;
}

// The factory serial number is written once: only while the register has none (zeros only).
int setSerialNumber(Call &c)
{
    const QString serial = c.inStr(PropId::SerialNumber).trimmed();
    if (serial.isEmpty() || serial.size() > 20 || isEmptySerial(serial))
        return kResultBadParameter;
    for (QChar ch : serial)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return kResultBadParameter;
    if (!isEmptySerial(c.store.strValue(key::serialNumber)))
        return kResultSerialAlreadySet;
    c.store.setValue(key::serialNumber, serial);
    writeIdentityCells(c.store, c.profile);
    return 0;
}

QDate dateOf(double value)
{
    return fromTDateTime(std::floor(value)).date();
}

// A new date takes two commands: SetDate names it, ConfirmDate repeats it and sets it.
int setDate(Call &c)
{
    const QDate date = dateOf(c.inDouble(PropId::Date));
    if (!date.isValid())
        return kResultBadParameter;
    c.store.setValue(kPendingDate, date.toString(Qt::ISODate));
    return 0;
}

int confirmDate(Call &c)
{
    if (!c.store.has(kPendingDate))
        return kResultConfirmDate;
    const QDate pending = QDate::fromString(c.store.strValue(kPendingDate), Qt::ISODate);
    if (dateOf(c.inDouble(PropId::Date)) != pending)
        return kResultDateMismatch;
    c.store.removeValue(kPendingDate);
    setRegisterNow(c.store, QDateTime(pending, registerNow(c.store).time()));
    return 0;
}

int setTime(Call &c)
{
    const double value = c.inDouble(PropId::Time);
    const QTime time = fromTDateTime(value - std::floor(value)).time();
    setRegisterNow(c.store, QDateTime(registerNow(c.store).date(), time));
    return 0;
}

constexpr HandlerEntry kEntries[] = {
    {MethodId::SetSerialNumber, &setSerialNumber},
    {MethodId::SetDate, &setDate},
    {MethodId::ConfirmDate, &confirmDate},
    {MethodId::SetTime, &setTime},
};

} // namespace

HandlerTable wizardRegistrationHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
