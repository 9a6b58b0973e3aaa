/*
 * Runs one page step and reports whether it finished: an EAbort returns false quietly, while any
 * other std::exception is shown first.
 */
#include "wizard/frame/WizardErrors.h"

#include "common/ui/MessageBoxes.h"

namespace wizard {

bool RunWizardStep(const std::function<void()> &Step)
{
    try {
        Step();
        return true;
    } catch (const EAbort &) {
        return false;
    } catch (const std::exception &e) {
        ShowErrorBox(ExceptionMessage(e));
        return false;
    }
}

} // namespace wizard
