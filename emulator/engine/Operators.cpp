/*
 * Looks up operators in the operator table. A password is matched against field 1 of each row, and
 * a name or taxpayer number is read from fields 2 and 3, giving empty text when the profile lacks
 * that cell.
 */
#include "emulator/engine/Operators.h"

#include "emulator/engine/Profile.h"
#include "emulator/engine/Tables.h"

namespace emu {

// Rows are scanned from last to first, so a password on rows 3 and 30 gives 30; without the table
// the result is 0.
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

namespace {

// cellField rejects an operator number or field the profile does not define, giving empty text
// instead of a read.
QString operatorText(Store &store, const Profile &profile, int operatorNumber, int field)
{
    if (!cellField(profile, kOperatorTable, operatorNumber, field))
        return QString();
    return readCell(store, profile, kOperatorTable, operatorNumber, field).toString().trimmed();
}

} // namespace

QString operatorName(Store &store, const Profile &profile, int operatorNumber)
{
    const QString name = operatorText(store, profile, operatorNumber, 2);
    return name.isEmpty() ? QStringLiteral("Кассир %1").arg(operatorNumber) : name;
}

QString operatorInn(Store &store, const Profile &profile, int operatorNumber)
{
    return operatorText(store, profile, operatorNumber, 3);
}

} // namespace emu
