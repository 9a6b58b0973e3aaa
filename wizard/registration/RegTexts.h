#pragma once
// The registration pages' texts in the wizard's language: every text is written in Russian and
// read through RegRes as a whole phrase (the wizard's catalogue, as GetWizardRes reads it);
// tables of texts mark theirs with N_ and translate where they are shown.

#include "common/LangUtils.h"

#include <QString>

namespace wizard {

QString RegRes(const char *Text);

} // namespace wizard
