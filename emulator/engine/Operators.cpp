#include "emulator/engine/Operators.h"

#include "emulator/engine/Profile.h"
#include "emulator/engine/Tables.h"

namespace emu {

int operatorForPassword(Store &store, const Profile &profile, int password)
{
    const TableDef *t = profile.table(kOperatorTable);
    if (!t)
        return 0;
    // The system administrator is checked first: a shared password means the highest rights.
    for (int row = t->rows; row >= 1; --row)
        if (readCell(store, profile, kOperatorTable, row, 1).toLongLong() == password)
            return row;
    return 0;
}

} // namespace emu
