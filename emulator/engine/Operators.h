#pragma once
// Operators and their passwords: table 2, one row per operator, field 1 the password, field 2
// the name, field 3 the cashier's taxpayer number. Operators 1..28 are cashiers, 29 the
// administrator, 30 the system administrator.

#include <QString>

namespace emu {
class Store;
struct Profile;

constexpr int kOperatorTable = 2;
constexpr int kSysAdminOperator = 30;
// Result code for a password no operator has.
constexpr int kResultWrongPassword = 0x4F;

// The operator whose password this is, or 0 when none has it.
int operatorForPassword(Store &store, const Profile &profile, int password);
// The operator's name as documents and receipts carry it: field 2, or "Кассир N" when empty.
QString operatorName(Store &store, const Profile &profile, int operatorNumber);
// The operator's taxpayer number (field 3); empty when not set.
QString operatorInn(Store &store, const Profile &profile, int operatorNumber);
} // namespace emu
