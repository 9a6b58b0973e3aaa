// Shift reports: X, Z (printed, or kept in the buffer and printed from it later), and the
// reports by department, tax, cashier, hour and ware, and of the operation registers.
//
// The Z report here replaces the fiscal storage's plain shift closing: it prints the shift's
// totals before the storage closes the shift. A busy fault (Engine::setBusyReceipts) answers 80.
#include "emulator/engine/Engine.h"
#include "emulator/engine/Operators.h"
#include "emulator/engine/ShiftReports.h"
#include "emulator/handlers/Handlers.h"

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;

namespace {

constexpr int kResultBusy = 0x50;

int start(Call &c, int *op)
{
    if (c.engine.takeBusyReceipt())
        return kResultBusy;
    *op = operatorForPassword(c.store, c.profile, c.inInt(PropId::Password));
    return *op ? 0 : kResultWrongPassword;
}

template <reports::Kind kind> int report(Call &c)
{
    int op;
    if (int rc = start(c, &op))
        return rc;
    return reports::print(c.store, c.profile, kind, op);
}

int zReportInBuffer(Call &c)
{
    int op;
    if (int rc = start(c, &op))
        return rc;
    return reports::closeShift(c.store, c.profile, op, true);
}

int zReportFromBuffer(Call &c)
{
    int op;
    if (int rc = start(c, &op))
        return rc;
    return reports::printBuffered(c.store, c.profile);
}

constexpr HandlerEntry kEntries[] = {
    {MethodId::PrintReportWithoutCleaning, &report<reports::Kind::X>},
    {MethodId::PrintReportWithCleaning, &report<reports::Kind::Z>},
    {MethodId::PrintZReportInBuffer, &zReportInBuffer},
    {MethodId::PrintZReportFromBuffer, &zReportFromBuffer},
    {MethodId::PrintDepartmentReport, &report<reports::Kind::Departments>},
    {MethodId::PrintTaxReport, &report<reports::Kind::Taxes>},
    {MethodId::PrintCashierReport, &report<reports::Kind::Cashiers>},
    {MethodId::PrintHourlyReport, &report<reports::Kind::Hours>},
    {MethodId::PrintWareReport, &report<reports::Kind::Wares>},
    {MethodId::PrintOperationReg, &report<reports::Kind::OperationRegisters>},
};

} // namespace

HandlerTable reportHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
