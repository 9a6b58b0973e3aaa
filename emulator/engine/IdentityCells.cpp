/*
 * Writes the register's serial number and the storage's serial number into fields 1 and 4 of row 1
 * of the fiscal table. Either every cell is overwritten, or only cells that are still blank are
 * filled.
 */
#include "emulator/engine/IdentityCells.h"

#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/Profile.h"
#include "emulator/engine/StatusState.h"
#include "emulator/engine/Tables.h"
#include "emulator/store/Store.h"

namespace emu {

namespace {

constexpr int kFieldRegisterSerial = 1;
constexpr int kFieldStorageSerial = 4;
constexpr int kFiscalTableParam = 72;

int fiscalTable(const Profile &profile)
{
    // The table number is the value of model parameter 72, or 18 when the model lacks it.
    const ModelParam *p = profile.param(kFiscalTableParam);
    return p ? p->value.toInt() : 18;
}

void writeCells(Store &store, const Profile &profile, bool onlyEmpty)
{
    const int table = fiscalTable(profile);
    const std::pair<int, QString> cells[] = {
        {kFieldRegisterSerial, store.strValue(key::serialNumber)},
        {kFieldStorageSerial, fn::serialNumber(store)},
    };
    for (const auto &[field, value] : cells)
        if (!onlyEmpty || readCell(store, profile, table, 1, field).toString().trimmed().isEmpty())
            writeCell(store, profile, table, 1, field, value);
}

} // namespace

void writeIdentityCells(Store &store, const Profile &profile)
{
    writeCells(store, profile, false);
}

void fillIdentityCells(Store &store, const Profile &profile)
{
    writeCells(store, profile, true);
}

} // namespace emu
