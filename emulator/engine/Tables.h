#pragma once
// Settings table cells: the stored value, or the model's factory value when none is stored.

#include <QVariant>

namespace emu {
class Store;
struct Profile;
struct FieldDef;

constexpr int kResultNoSuchCell = 0x5D;     // table, row or field does not exist
constexpr int kResultBadParameters = 0x33;  // value out of the field's range

// Four decimal octets 0..255 separated by dots, nothing else.
bool isDottedIPv4(const QString &text);
// The field of an existing cell, or null when table, row or field does not exist.
const FieldDef *cellField(const Profile &profile, int table, int row, int field);
// The cell's value: qint64 for integer fields, QString for string fields.
QVariant readCell(Store &store, const Profile &profile, int table, int row, int field);
// Checks and writes a cell. Returns 0, kResultNoSuchCell or kResultBadParameters.
int writeCell(Store &store, const Profile &profile, int table, int row, int field, const QVariant &value);
} // namespace emu
