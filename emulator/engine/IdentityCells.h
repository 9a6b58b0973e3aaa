#pragma once
// The fiscal storage table's cells that name the register and its fiscal storage: field 1 the
// register's factory serial number, field 4 the storage's serial number. The register keeps
// them equal to what ReadSerialNumber and FNGetSerial answer.

namespace emu {
class Store;
struct Profile;

// Writes both cells from the register's identity.
void writeIdentityCells(Store &store, const Profile &profile);
// Writes a cell only where it is still empty (a state made before the register kept them).
void fillIdentityCells(Store &store, const Profile &profile);
} // namespace emu
