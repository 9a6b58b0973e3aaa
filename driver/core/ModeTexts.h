#pragma once
// Texts the driver gives by itself to the codes a register reports: the mode and the sub-mode
// of the status queries. In the current language, through the driver's own catalogue.

#include "driver/catalogue/Catalogue.h"

#include <QString>

class TZelmar;

namespace zelmar {

QString ecrModeText(int mode);
QString ecrAdvancedModeText(int advancedMode);

// After a device method has stored its outputs: every description among them is set from the
// code it describes (the register reports codes; their texts are the driver's).
void describeOutputs(TZelmar &driver, const MethodInfo &info);

} // namespace zelmar
