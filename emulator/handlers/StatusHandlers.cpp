// Status queries: the register's mode, flags, identity and model parameters.
#include "emulator/engine/Clock.h"
#include "emulator/engine/Engine.h"
#include "emulator/engine/FiscalMemory.h"
#include "emulator/engine/Firmware.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/ModelParams.h"
#include "emulator/engine/Operators.h"
#include "emulator/engine/Printer.h"
#include "emulator/engine/StatusState.h"
#include "emulator/handlers/Handlers.h"
#include "emulator/store/Store.h"

#include <cmath>

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;

namespace {

// The flag word, the mode and its sub-mode: the part both status queries share.
void putModeAndFlags(Call &c)
{
    // Runs before the mode is read, so the mode reflects the shift's current state. By the entry
    // table's comment, this is where a status query may write, when the shift is found over its 24
    // hours.
    fn::refreshShiftMode(c.store);
    // The stored mode, or the closed-shift mode when none is stored, passes through
    // printer::reportedMode, so the number sent and its description may differ from what the store
    // holds. The sub-mode below takes the same path.
    const int mode = printer::reportedMode(c.store, c.profile, int(c.store.intValue(key::ecrMode, kModeShiftClosed)));
    const int advanced = printer::reportedAdvancedMode(c.store, c.profile, int(c.store.intValue(key::ecrAdvancedMode, 0)));
    const int flags = int(c.store.intValue(key::ecrFlags, defaultEcrFlags()));
    c.out(PropId::ECRMode, mode);
    c.out(PropId::ECRModeDescription, ecrModeText(mode));
    c.out(PropId::ECRAdvancedMode, advanced);
    c.out(PropId::ECRAdvancedModeDescription, ecrAdvancedModeText(advanced));
    c.out(PropId::ECRModeStatus, int(c.store.intValue(key::ecrModeStatus, 0)));
    c.out(PropId::ECRFlags, flags);
    // Each listed flag goes out as its own 0 or 1. With flags 5 (binary 101), a bit of 2 gives (5
    // >> 2) & 1 = 1 and a bit of 1 gives 0.
    for (const FlagBit &f : kEcrFlagBits)
        c.out(f.prop, (flags >> f.bit) & 1);
}

// The operator of the password, or the wrong-password result.
int checkPassword(Call &c, int *operatorNumber)
{
    *operatorNumber = operatorForPassword(c.store, c.profile, c.inInt(PropId::Password));
    // A result of 0 is taken as no match and refused. Any nonzero operator number passes and is
    // handed back through operatorNumber.
    return *operatorNumber ? 0 : kResultWrongPassword;
}

// Nothing is written out until the password is accepted. After that, each reading comes from the
// store, with a fixed fallback used when the key was never set, such as 3.05 for the battery and
// 24.2 for the power source.
int getShortECRStatus(Call &c)
{
    int op;
    if (int rc = checkPassword(c, &op))
        return rc;
    putModeAndFlags(c);
    c.out(PropId::OperatorNumber, op);
    c.out(PropId::QuantityOfOperations, int(c.store.intValue(QStringLiteral("receipt.operationCount"), 0)));
    c.out(PropId::BatteryVoltage, c.store.value(QStringLiteral("power.battery"), 3.05).toDouble());
    c.out(PropId::PowerSourceVoltage, c.store.value(QStringLiteral("power.source"), 24.2).toDouble());
    c.out(PropId::PreviousECRMode, int(c.store.intValue(key::previousMode, 0)));
    c.out(PropId::PrinterHeadTemperature, int(c.store.intValue(QStringLiteral("printer.temperature"), 27)));
    c.out(PropId::UpdateKeysResultCode, int(c.store.intValue(QStringLiteral("keys.updateResult"), 254)));
    c.out(PropId::UpdateKeysStatus, int(c.store.intValue(QStringLiteral("keys.updateStatus"), 0)));
    c.out(PropId::LastPrintResult, int(c.store.intValue(key::lastPrintResult, 0)));
    return 0;
}

int getECRStatus(Call &c)
{
    int op;
    if (int rc = checkPassword(c, &op))
        return rc;
    putModeAndFlags(c);
    // The firmware fields come from firmware::running, which takes the store as well as the
    // profile. The fiscal memory's version, build and date come only from the profile's identity
    // object, where a missing key gives an empty string or 0.
    const QJsonObject &id = c.profile.identity;
    c.out(PropId::OperatorNumber, op);
    const firmware::Identity running = firmware::running(c.store, c.profile);
    c.out(PropId::ECRSoftVersion, running.version);
    c.out(PropId::ECRBuild, running.build);
    c.out(PropId::ECRSoftDate, toTDateTime(QDateTime(running.date, QTime(0, 0))));
    c.out(PropId::FMSoftVersion, id.value("fmVersion").toString());
    c.out(PropId::FMBuild, id.value("fmBuild").toInt());
    c.out(PropId::FMSoftDate, toTDateTime(QDateTime(QDate::fromString(id.value("fmDate").toString(), Qt::ISODate), QTime(0, 0))));
    c.out(PropId::LogicalNumber, int(c.store.intValue(QStringLiteral("logicalNumber"), 1)));
    c.out(PropId::OpenDocumentNumber, int(c.store.intValue(key::openDocumentNumber, 0)));
    c.out(PropId::PortNumber, int(c.engine.commandPort()));
    c.out(PropId::RegistrationNumber, int(c.store.intValue(QStringLiteral("fm.registrations"), 0)));
    c.out(PropId::FreeRegistration, int(c.store.intValue(QStringLiteral("fm.registrationsLeft"), 30)));
    // The number of the last closed shift, or 0 before any has been closed.
    c.out(PropId::SessionNumber, int(c.store.intValue(key::lastClosedSession, 0)));
    c.out(PropId::FreeRecordInFM, int(c.store.intValue(QStringLiteral("fm.freeRecords"), 2100)));
    // One clock reading is split so that Date and Time agree: with now = 45000.75, the date goes
    // out as 45000 and the time as 0.75, the fraction of the day.
    const double now = toTDateTime(registerNow(c.store));
    c.out(PropId::Date, std::floor(now));
    c.out(PropId::Time, now - std::floor(now));
    c.out(PropId::SerialNumber, c.store.strValue(key::serialNumber));
    c.out(PropId::INN, c.store.strValue(QStringLiteral("inn")));
    c.out(PropId::UDescription, id.value("description").toString());
    // Registers with a fiscal storage keep no fiscal memory: its flags report a healthy idle one.
    c.out(PropId::FMFlags, 0);
    c.out(PropId::FMFlagsEx, 0);
    c.out(PropId::LastFMRecordType, 0);
    c.out(PropId::SKNOStatus, 0);
    // Reflects the lock that the tax officer's commands set on a wrong password and lift on the
    // right one.
    c.out(PropId::IsBlockedByWrongTaxPassword, fm::locked(c.store));
    return 0;
}

// Takes no password and reads only the profile. ModelParamCount is the size of the list that
// readModelParam indexes, so valid indexes run from 0 to that count minus one. A missing codePage
// gives 2.
int getDeviceMetrics(Call &c)
{
    const QJsonObject &id = c.profile.identity;
    c.out(PropId::UCodePage, id.value("codePage").toInt(2));
    c.out(PropId::UCodePageText, id.value("codePageText").toString());
    c.out(PropId::UDescription, id.value("description").toString());
    c.out(PropId::UMajorProtocolVersion, id.value("protocolMajor").toInt());
    c.out(PropId::UMinorProtocolVersion, id.value("protocolMinor").toInt());
    c.out(PropId::UMajorType, id.value("typeMajor").toInt());
    c.out(PropId::UMinorType, id.value("typeMinor").toInt());
    c.out(PropId::UModel, id.value("model").toInt());
    c.out(PropId::ModelParamCount, int(c.profile.params.size()));
    return 0;
}

int readSerialNumber(Call &c)
{
    int op;
    if (int rc = checkPassword(c, &op))
        return rc;
    c.out(PropId::SerialNumber, c.store.strValue(key::serialNumber));
    return 0;
}

// A model parameter's value by number (the state may override it, see ModelParams.h);
// unknown numbers are not supported by the model.
int readModelParamValue(Call &c)
{
    // The number goes to modelParamValue unchecked, and an empty result becomes
    // kResultNoSuchModelParam.
    const std::optional<QVariant> value = modelParamValue(c.store, c.profile, c.inInt(PropId::ModelParamNumber));
    if (!value)
        return kResultNoSuchModelParam;
    c.out(PropId::ModelParamValue, *value);
    return 0;
}

// A model parameter by its position in the list, with its number and description.
int readModelParam(Call &c)
{
    const int index = c.inInt(PropId::ModelParamIndex);
    // With 5 parameters, indexes 0 to 4 are read; -1 or 5 are refused before the list is touched.
    if (index < 0 || index >= int(c.profile.params.size()))
        return kResultNoSuchModelParam;
    const ModelParam &p = c.profile.params[size_t(index)];
    c.out(PropId::ModelParamNumber, p.number);
    c.out(PropId::ModelParamDescription, p.name);
    // This is the profile's own value, without the state override that readModelParamValue applies
    // through modelParamValue.
    c.out(PropId::ModelParamValue, p.value);
    return 0;
}

constexpr HandlerEntry kEntries[] = {
    // The status queries write only when they find the shift over its 24 hours.
    {MethodId::GetShortECRStatus, &getShortECRStatus, true},
    {MethodId::GetECRStatus, &getECRStatus, true},
    {MethodId::GetDeviceMetrics, &getDeviceMetrics, true},
    {MethodId::ReadSerialNumber, &readSerialNumber, true},
    {MethodId::ReadModelParamValue, &readModelParamValue, true},
    {MethodId::ReadModelParam, &readModelParam, true},
};

} // namespace

HandlerTable statusHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
