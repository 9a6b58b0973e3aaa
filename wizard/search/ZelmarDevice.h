#pragma once
// A driver object for the device search, with a check that turns a non-zero result into an
// error "<code>, <description>".

#include "common/Errors.h"
#include "driver/core/TZelmar.h"

namespace wizard {

class TZelmarDevice : public TZelmar {
public:
    void Check(int Code)
    {
        if (Code != 0)
            throw EError(QString::asprintf("%d, ", Code) + ResultCodeDescription());
    }
};

} // namespace wizard
