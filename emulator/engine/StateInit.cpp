/*
 * Creates and fills the register's state: ensureRegisterSchema has each area create its tables,
 * and initialiseRegisterState writes the factory values of a new state file.
 */
#include "emulator/engine/StateInit.h"

#include "emulator/engine/FiscalMemory.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/IdentityCells.h"
#include "emulator/engine/Profile.h"
#include "emulator/engine/Receipt.h"
#include "emulator/engine/Registers.h"
#include "emulator/engine/ShiftReports.h"
#include "emulator/engine/ShiftTotals.h"
#include "emulator/engine/StatusState.h"
#include "emulator/engine/Marking.h"
#include "emulator/engine/Tags.h"
#include "emulator/engine/Wares.h"
#include "emulator/store/Store.h"

namespace emu {

void ensureRegisterSchema(Store &store)
{
    // Areas with tables of their own add their schema here.
    fn::ensureSchema(store);
    // fn::ensureSchema runs first, ahead of the registers, tags and the other areas.
    ensureRegisterTables(store);
    ensureTagSchema(store);
    receipt::ensureSchema(store);
    totals::ensureSchema(store);
    reports::ensureSchema(store);
    fm::ensureSchema(store);
    wares::ensureSchema(store);
    marking::ensureSchema(store);
    (void)store;
}

// Writes the serial number from the profile's identity, a closed shift (mode 4), sub-mode 0 and
// the default flags. Then the fiscal storage and the identity cells set up their own part.
void initialiseRegisterState(Store &store, const Profile &profile)
{
    store.setValue(key::serialNumber, profile.identity.value("serialNumber").toString());
    store.setValue(key::ecrMode, kModeShiftClosed);
    store.setValue(key::ecrAdvancedMode, 0);
    store.setValue(key::ecrFlags, defaultEcrFlags());
    fn::initialise(store, profile);
    writeIdentityCells(store, profile);
}

} // namespace emu
