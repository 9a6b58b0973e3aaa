#include "wizard/registration/RegTexts.h"

namespace wizard {

QString RegRes(const char *Text)
{
    return QString::fromUtf8(Text);
}

} // namespace wizard
