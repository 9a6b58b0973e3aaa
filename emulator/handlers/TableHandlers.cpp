// Settings tables: structure, reading and writing cells.
#include "common/StrictConvert.h"
#include "driver/protocol/TablesFile.h"
#include "driver/protocol/Wire.h"
#include "emulator/engine/Engine.h"
#include "emulator/engine/IdentityCells.h"
#include "emulator/engine/Operators.h"
#include "emulator/engine/Tables.h"
#include "emulator/handlers/Handlers.h"
#include "emulator/store/Store.h"

#include <limits>

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;

namespace {

constexpr int kServiceTable = 10;
constexpr int kDefaultServicePassword = 76543;

// Field limits travel as 32-bit words; pages show them unsigned.
int asWord32(qint64 v) { return static_cast<int>(static_cast<quint32>(v)); }

void putFieldStruct(Call &c, const FieldDef &f)
{
    c.out(PropId::FieldName, f.name);
    c.out(PropId::FieldType, f.isString);
    c.out(PropId::FieldSize, f.size);
    c.out(PropId::MINValueOfField, asWord32(f.min));
    c.out(PropId::MAXValueOfField, asWord32(f.max));
}

int getTableStruct(Call &c)
{
    const TableDef *t = c.profile.table(c.inInt(PropId::TableNumber));
    if (!t)
        return kResultNoSuchCell;
    c.out(PropId::TableName, t->name);
    c.out(PropId::RowNumber, t->rows);
    c.out(PropId::FieldNumber, int(t->fields.size()));
    return 0;
}

int getFieldStruct(Call &c)
{
    const TableDef *t = c.profile.table(c.inInt(PropId::TableNumber));
    const FieldDef *f = t ? t->field(c.inInt(PropId::FieldNumber)) : nullptr;
    if (!f)
        return kResultNoSuchCell;
    putFieldStruct(c, *f);
    return 0;
}

// Shows a cell's value: text for every field, the number too for integer fields.
void putCellValue(Call &c, const FieldDef &f, const QVariant &value)
{
    c.out(PropId::ValueOfFieldString, value.toString());
    c.out(PropId::ValueOfFieldInteger, f.isString ? 0 : static_cast<int>(value.toLongLong()));
}

// An integer field's value from its text. A 32-bit signed field also takes the unsigned form of
// its word (4294967295 for -1), as it is shown.
std::optional<qint64> integerOf(const FieldDef &f, const QString &text)
{
    qint64 v = 0;
    if (!TryStrToInt64Strict(text, &v))
        return std::nullopt;
    constexpr qint64 kWord = qint64(1) << 32;
    if (f.size == 4 && f.min < 0 && v > std::numeric_limits<qint32>::max() && v < kWord)
        v -= kWord;
    return v;
}

int readTable(Call &c)
{
    const int table = c.inInt(PropId::TableNumber), row = c.inInt(PropId::RowNumber), field = c.inInt(PropId::FieldNumber);
    const FieldDef *f = cellField(c.profile, table, row, field);
    if (!f)
        return kResultNoSuchCell;
    putFieldStruct(c, *f);
    putCellValue(c, *f, readCell(c.store, c.profile, table, row, field));
    return 0;
}

// Operators write every table; the service table also takes the register's service password.
bool mayWrite(Call &c, int table)
{
    const int password = c.inInt(PropId::Password);
    if (operatorForPassword(c.store, c.profile, password))
        return true;
    return table == kServiceTable && password == c.profile.id(QStringLiteral("servicePassword"), kDefaultServicePassword).toInt();
}

int writeTable(Call &c)
{
    const int table = c.inInt(PropId::TableNumber), row = c.inInt(PropId::RowNumber), field = c.inInt(PropId::FieldNumber);
    const FieldDef *f = cellField(c.profile, table, row, field);
    if (!f)
        return kResultNoSuchCell;
    if (!mayWrite(c, table))
        return kResultWrongPassword;
    // A string field takes the text; an integer field the number its text gives.
    QVariant value = c.inStr(PropId::ValueOfFieldString);
    if (!f->isString) {
        const std::optional<qint64> number = integerOf(*f, value.toString());
        if (!number)
            return kResultBadParameters;
        value = *number;
    }
    if (int rc = writeCell(c.store, c.profile, table, row, field, value))
        return rc;
    putFieldStruct(c, *f);
    putCellValue(c, *f, readCell(c.store, c.profile, table, row, field));
    return 0;
}

// Every table back to the model's factory values; the cells that name the register and its
// fiscal storage keep naming them.
int initTable(Call &c)
{
    c.store.clearCells();
    writeIdentityCells(c.store, c.profile);
    return 0;
}

// Many cells in one command: each is checked and written; the first refused one undoes the
// command (the engine rolls the state back on a non-zero result).
int writeTablesData(Call &c)
{
    if (!operatorForPassword(c.store, c.profile, c.inInt(PropId::Password)))
        return kResultWrongPassword;
    std::vector<zelmar::tables::Cell> cells;
    zelmar::tables::Error error;
    if (!zelmar::tables::decodeCells(zelmar::protocol::toCp1251(c.inStr(PropId::DataBlock)), &cells, &error))
        return kResultBadParameters;
    for (const zelmar::tables::Cell &cell : cells) {
        const FieldDef *f = cellField(c.profile, cell.table, cell.row, cell.field);
        if (!f)
            return kResultNoSuchCell;
        if (f->isString != cell.isString)
            return kResultBadParameters;
        if (int rc = writeCell(c.store, c.profile, cell.table, cell.row, cell.field,
                               cell.isString ? QVariant(cell.text) : QVariant(cell.number)))
            return rc;
    }
    writeIdentityCells(c.store, c.profile);
    return 0;
}

constexpr HandlerEntry kEntries[] = {
    {MethodId::InitTable, &initTable},
    {MethodId::WriteTablesData, &writeTablesData},
    {MethodId::GetTableStruct, &getTableStruct, true},
    {MethodId::GetFieldStruct, &getFieldStruct, true},
    {MethodId::ReadTable, &readTable, true},
    {MethodId::WriteTable, &writeTable},
};

} // namespace

HandlerTable tableHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
