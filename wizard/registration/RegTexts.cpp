/*
 * Forwards each registration text to GetWizardRes, the wizard's catalogue lookup.
 */
#include "wizard/registration/RegTexts.h"

#include "wizard/frame/WizardText.h"

namespace wizard {

QString RegRes(const char *Text)
{
    return GetWizardRes(Text);
}

} // namespace wizard
