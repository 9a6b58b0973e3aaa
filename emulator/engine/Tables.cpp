/*
 * Reads and writes settings-table cells against the model's profile. cellField checks that the
 * table, row and field exist. readCell returns the stored value, or the field's default for that
 * row when nothing is stored. writeCell checks a value against the field before storing it. Both
 * go through cellField first, so a cell the profile lacks never reaches the store.
 */
#include "emulator/engine/Tables.h"

#include "driver/protocol/Wire.h"
#include "emulator/engine/Profile.h"
#include "emulator/store/Store.h"

#include <QStringList>

namespace emu {

bool isDottedIPv4(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    // Exactly four parts are needed: "1.2.3" and "1.2.3.4.5" fail here, and an empty text splits
    // into one empty part.
    if (parts.size() != 4)
        return false;
    for (const QString &p : parts) {
        // At most three digits per part, so "0001" fails while "010" passes and reads as 10.
        if (p.isEmpty() || p.size() > 3)
            return false;
        for (const QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        // The range is checked only after the digit check, so "256" fails and "255" passes.
        if (p.toInt() > 255)
            return false;
    }
    return true;
}

const FieldDef *cellField(const Profile &profile, int table, int row, int field)
{
    const TableDef *t = profile.table(table);
    // Rows count from 1 to t->rows, so row 0 or t->rows + 1 gives null.
    if (!t || row < 1 || row > t->rows)
        return nullptr;
    return t->field(field);
}

QVariant readCell(Store &store, const Profile &profile, int table, int row, int field)
{
    const FieldDef *f = cellField(profile, table, row, field);
    if (!f)
        return QVariant();
    const std::optional<QVariant> stored = store.cell(table, row, field);
    const QVariant v = stored ? *stored : f->defaultFor(row);
    // The result is normalised to QString or qint64 whatever type the store or the default held.
    return f->isString ? QVariant(v.toString()) : QVariant(v.toLongLong());
}

int writeCell(Store &store, const Profile &profile, int table, int row, int field, const QVariant &value)
{
    const FieldDef *f = cellField(profile, table, row, field);
    if (!f)
        return kResultNoSuchCell;
    if (f->isString) {
        const QString s = value.toString();
        // The length limit counts CP1251 bytes, not QString characters.
        if (zelmar::protocol::toCp1251(s).size() > f->size)
            return kResultBadParameters;
        // An empty text is accepted even for an IPv4 field.
        if (f->ipv4 && !s.isEmpty() && !isDottedIPv4(s))
            return kResultBadParameters;
        store.setCell(table, row, field, s);
    } else {
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        // A value that is not a number fails, and the bounds min and max are both allowed.
        if (!ok || v < f->min || v > f->max)
            return kResultBadParameters;
        store.setCell(table, row, field, v);
    }
    return 0;
}

} // namespace emu
