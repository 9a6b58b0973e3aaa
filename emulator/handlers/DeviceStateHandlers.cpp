// The register's counters and its own error texts, and the reset of its state.
#include "emulator/engine/Engine.h"
#include "emulator/engine/ErrorTexts.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/Operators.h"
#include "emulator/engine/ReceiptMath.h"
#include "emulator/engine/Registers.h"
#include "emulator/engine/StatusState.h"
#include "emulator/engine/Tables.h"
#include "emulator/handlers/Handlers.h"
#include "emulator/store/Store.h"

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;

namespace {

// A register number the register does not have: 51, as for any bad parameter.
constexpr int kResultNoSuchRegister = kResultBadParameters;

bool validRegister(int number) { return number >= 0 && number < kRegisterCount; }

int getCashReg(Call &c)
{
    const int number = c.inInt(PropId::RegisterNumber);
    if (!validRegister(number))
        return kResultBadParameters;
    c.out(PropId::NameCashReg, registerName(RegisterKind::Cash, number));
    c.out(PropId::ContentsOfCashRegister, registerValue(c.store, RegisterKind::Cash, number));
    return 0;
}

// A number past the last operation register gets "no such register", which a listing takes
// for its end.
int getOperationReg(Call &c)
{
    const int number = c.inInt(PropId::RegisterNumber);
    const std::optional<qint64> word = operationRegisterWord(c.store, number);
    if (!word)
        return kResultNoSuchRegister;
    c.out(PropId::NameOperationReg, registerName(RegisterKind::Operation, number));
    c.out(PropId::ContentsOfOperationRegister, int(*word));
    return 0;
}

// Extended cash registers: amounts, or counts given as whole amounts (12 operations read 12.00).
int getCashRegEx(Call &c)
{
    const int number = c.inInt(PropId::RegisterNumber);
    if (!isExtendedRegister(number))
        return kResultBadParameters;
    const qint64 value = registerValue(c.store, RegisterKind::Extended, number);
    c.out(PropId::NameCashRegEx, extendedRegisterName(number));
    c.out(PropId::ContentsOfCashRegister, extendedRegisterHoldsCount(number) ? value * money::kRouble : value);
    return 0;
}

int readErrorDescription(Call &c)
{
    const int code = c.inInt(PropId::ErrorCode);
    if (code < 0 || code >= kErrorCodeCount)
        return kResultBadParameters;
    c.out(PropId::ErrorDescription, errorDescription(code));
    return 0;
}

// Brings the register back to its idle state: the open document is dropped, the sub-mode
// cleared, and the mode follows the shift again.
int resetECR(Call &c)
{
    if (!operatorForPassword(c.store, c.profile, c.inInt(PropId::Password)))
        return kResultWrongPassword;
    fn::cancelDocument(c.store);
    c.store.setValue(key::ecrAdvancedMode, 0);
    const int mode = fn::registerModeFor(c.store);
    const int current = int(c.store.intValue(key::ecrMode, kModeShiftClosed));
    if (current != mode) {
        c.store.setValue(key::previousMode, current);
        c.store.setValue(key::ecrMode, mode);
    }
    return 0;
}

constexpr HandlerEntry kEntries[] = {
    {MethodId::GetCashReg, &getCashReg},
    {MethodId::GetCashRegEx, &getCashRegEx},
    {MethodId::GetOperationReg, &getOperationReg},
    {MethodId::ReadErrorDescription, &readErrorDescription},
    {MethodId::ResetECR, &resetECR},
};

} // namespace

HandlerTable deviceStateHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
