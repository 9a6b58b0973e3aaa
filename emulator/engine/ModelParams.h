#pragma once
// Model parameters as the register reports them: the profile's value, unless the state
// overrides it under "param.<number>" (a test hook: a register of another layout without a
// profile of its own). An override keeps the parameter's kind: a boolean parameter stays boolean.

#include <QVariant>
#include <optional>

namespace emu {
class Store;
struct Profile;

// The parameter's value (bool or int), or nothing when the model has no such parameter and the
// state no override.
std::optional<QVariant> modelParamValue(Store &store, const Profile &profile, int number);
// A boolean parameter; false when the model lacks it.
bool modelParamFlag(Store &store, const Profile &profile, int number);

} // namespace emu
