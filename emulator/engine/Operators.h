#pragma once
// Operators and their passwords: table 2, one row per operator, field 1 the password.
// Operators 1..28 are cashiers, 29 the administrator, 30 the system administrator.

namespace emu {
class Store;
struct Profile;

constexpr int kOperatorTable = 2;
constexpr int kSysAdminOperator = 30;
// Result code for a password no operator has.
constexpr int kResultWrongPassword = 0x4F;

// The operator whose password this is, or 0 when none has it.
int operatorForPassword(Store &store, const Profile &profile, int password);
} // namespace emu
