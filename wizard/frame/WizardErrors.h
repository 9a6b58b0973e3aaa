#pragma once
// The wizard's two kinds of failure: an error whose text the user sees in a message box, and a
// silent abort that stops a step without a message (its text may still be kept, e.g. as a
// search or task result).

#include "common/Errors.h"

#include <functional>

namespace wizard {

class EAbort : public EError {
public:
    using EError::EError;
};

// Runs one step of a page: an EError (or any other exception) is shown in the error box, an
// EAbort ends the step silently. True when the step ran through.
bool RunWizardStep(const std::function<void()> &Step);

} // namespace wizard
