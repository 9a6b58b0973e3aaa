#pragma once
// The state of a register out of the box, written into a new state file.

namespace emu {
class Store;
struct Profile;

// Called on every opening of a state file, inside a transaction: each area creates the
// tables it keeps (CREATE TABLE IF NOT EXISTS), so older files gain them too.
void ensureRegisterSchema(Store &store);

// Called once per new state file, inside its first transaction. Each area of the register
// sets up its own part (schema and factory values).
void initialiseRegisterState(Store &store, const Profile &profile);
} // namespace emu
