// Commands the registration wizard sends on their own where a device also accepts them as the
// second half of a two-step exchange.
//
// FNBuildCalculationStateReport: a register builds the report on the current state of
// settlements in one command when no report was begun; a begun one is built as it is.
#include "emulator/engine/FiscalStorage.h"
#include "emulator/handlers/Handlers.h"

namespace emu {

using zelmar::MethodId;

namespace {

// The fiscal storage's own handler of a method.
Handler fiscalStorageHandler(MethodId id)
{
    const HandlerTable table = fiscalStorageHandlers();
    for (int i = 0; i < table.count; ++i)
        if (table.entries[i].id == id)
            return table.entries[i].handler;
    return nullptr;
}

int buildCalculationStateReport(Call &c)
{
    static const Handler build = fiscalStorageHandler(MethodId::FNBuildCalculationStateReport);
    if (!build)
        return fn::kResultUnknownCommand;
    // A failed build rolls the begin back with it: the command is one transaction.
    if (fn::openDocument(c.store) == fn::kOpenNone)
        if (int rc = fn::beginCalculationReport(c.store))
            return rc;
    return build(c);
}

constexpr HandlerEntry kEntries[] = {
    {MethodId::FNBuildCalculationStateReport, &buildCalculationStateReport},
};

} // namespace

HandlerTable wizardHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
