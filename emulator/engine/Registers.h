#pragma once
// The register's cash registers (amounts) and operation registers (counts), 256 of each, with
// their names. Registers marked as shift totals are cleared when the shift is closed.

#include <QString>

namespace emu {
class Store;

enum class RegisterKind { Cash = 0, Operation = 1 };

constexpr int kRegisterCount = 256;

// The register's name; empty for numbers outside 0..255.
QString registerName(RegisterKind kind, int number);
// True for registers that hold the totals of one shift.
bool isShiftRegister(RegisterKind kind, int number);

// Cash registers hold Currency (ten-thousandths); operation registers hold counts.
qint64 registerValue(Store &store, RegisterKind kind, int number);
void setRegisterValue(Store &store, RegisterKind kind, int number, qint64 value);
void addToRegister(Store &store, RegisterKind kind, int number, qint64 delta);
// Clears every shift register (at the close of a shift).
void clearShiftRegisters(Store &store);
// Clears every register, the running totals too (the general reset).
void clearAllRegisters(Store &store);

// Tables of the registers (CREATE TABLE IF NOT EXISTS).
void ensureRegisterTables(Store &store);
} // namespace emu
