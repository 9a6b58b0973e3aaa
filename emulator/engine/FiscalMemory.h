#pragma once
// The register's fiscal memory as the tax inspector sees it: one record per closed shift (its
// number, date and the four totals), one per fiscalisation (the registration number, taxpayer
// number, the inspector's new password, the last shift before it and its date, the activation
// of the journal), the inspector's password and the lock a wrong one sets.

#include "driver/catalogue/Catalogue.h"
#include "emulator/engine/Receipt.h"

#include <QDate>
#include <QList>
#include <optional>

namespace emu {
class Store;
struct Profile;

namespace fm {

using money::Money;

constexpr int kFiscalizationsAllowed = 30;

struct ShiftRecord {
    int number = 0;
    QDate date;
    Money sale = 0, buy = 0, saleReturn = 0, buyReturn = 0;
};

struct Fiscalization {
    int number = 0; // 1, 2 ... in order
    QString rnm;
    QString inn;
    qint64 taxPassword = 0;
    int sessionBefore = 0; // the last shift closed before it
    QDate date;
    QString journalNumber; // the journal activated with it
};

// Tables (CREATE TABLE IF NOT EXISTS).
void ensureSchema(Store &store);

// A shift closed with these totals.
void recordShift(Store &store, const ShiftRecord &shift);
// Shift records by number or by date, both ends included, oldest first.
QList<ShiftRecord> shiftsByNumber(Store &store, int first, int last);
QList<ShiftRecord> shiftsByDate(Store &store, const QDate &first, const QDate &last);
// The first and last shift on record; none when no shift was closed yet.
std::optional<std::pair<ShiftRecord, ShiftRecord>> shiftRange(Store &store);

// The fiscalisations done so far.
int fiscalizationCount(Store &store);
std::optional<Fiscalization> fiscalization(Store &store, int number);
// Records a fiscalisation; returns its number.
int addFiscalization(Store &store, Fiscalization f);

// The inspector's password: the last fiscalisation's new one, else the model's default.
qint64 taxPassword(Store &store, const Profile &profile);
// True while a wrong inspector password keeps the register locked.
bool locked(Store &store);
void setLocked(Store &store, bool locked);
// What a command meets while the register is locked: the lock's result code, except for the
// status queries and the inspector's own commands, which go on (0).
int lockAnswer(Store &store, zelmar::MethodId method);
// The inspector's commands, which take the inspector's password.
bool isInspectorCommand(zelmar::MethodId method);

constexpr int kResultWrongPassword = 0x4F;
constexpr int kResultLocked = 0xA5; // locked until the inspector's right password

} // namespace fm
} // namespace emu
