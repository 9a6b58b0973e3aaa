// Settings tables: structure, reading and writing cells.
#include "emulator/engine/Engine.h"
#include "emulator/engine/Operators.h"
#include "emulator/engine/Tables.h"
#include "emulator/handlers/Handlers.h"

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
    // A string field takes the text; an integer field the number.
    const QVariant value = f->isString ? QVariant(c.inStr(PropId::ValueOfFieldString))
                                       : QVariant(static_cast<qint64>(c.inInt(PropId::ValueOfFieldInteger)));
    if (int rc = writeCell(c.store, c.profile, table, row, field, value))
        return rc;
    putFieldStruct(c, *f);
    putCellValue(c, *f, readCell(c.store, c.profile, table, row, field));
    return 0;
}

constexpr HandlerEntry kEntries[] = {
    {MethodId::GetTableStruct, &getTableStruct},
    {MethodId::GetFieldStruct, &getFieldStruct},
    {MethodId::ReadTable, &readTable},
    {MethodId::WriteTable, &writeTable},
};

} // namespace

HandlerTable tableHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
