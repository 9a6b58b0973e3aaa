#pragma once
// The register's cash registers (amounts) and operation registers (counts), 256 of each, with
// their names. Registers marked as shift totals are cleared when the shift is closed.

#include <QString>
#include <optional>
#include <vector>

namespace emu {
class Store;

enum class RegisterKind { Cash = 0, Operation = 1, Extended = 2 };

constexpr int kRegisterCount = 256;
// Extended cash registers: numbers 4096..4522.
constexpr int kFirstExtendedRegister = 4096;
constexpr int kLastExtendedRegister = 4522;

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

// Extended cash registers. Most hold amounts (Currency); a few hold counts.
bool isExtendedRegister(int number);
bool extendedRegisterHoldsCount(int number);
QString extendedRegisterName(int number);
// Cash registers hold Currency; operation registers hold counts of 16 bits. Some operation
// registers are the low and high halves of a 32-bit count of another register: their value
// comes from that count. Number outside the range: nothing.
std::optional<qint64> operationRegisterWord(Store &store, int number);

// Tables of the registers (CREATE TABLE IF NOT EXISTS).
void ensureRegisterTables(Store &store);

// Amounts added to registers by one operation, written together (as addToRegister each).
struct RegisterDelta {
    RegisterKind kind;
    int number;
    qint64 delta;
};
void addToRegisters(Store &store, const std::vector<RegisterDelta> &deltas);
} // namespace emu
