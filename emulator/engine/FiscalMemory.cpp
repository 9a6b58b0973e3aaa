/*
 * Keeps the fiscal memory in two store tables, one row per closed shift and one per fiscalisation,
 * plus a lock flag among the store's values. The table functions run ensureSchema first, so the
 * tables appear on first use: shiftRange and taxPassword do so through the functions they call,
 * and addFiscalization through fiscalizationCount, which it calls before its insert. The
 * inspector's password is taken from the newest fiscalisation. lockAnswer combines the lock flag
 * with the two command lists to decide what a command meets while the register is locked.
 */
#include "emulator/engine/FiscalMemory.h"

#include "emulator/engine/ModelParams.h"
#include "emulator/store/Store.h"

#include <algorithm>

namespace emu::fm {

namespace {

// Model parameter number that taxPassword reads when no fiscalisation has been recorded yet.
constexpr int kDefaultTaxPasswordParam = 36;
// Store value key of the lock flag; setLocked writes 1 or 0 under it.
const QString kLocked = QStringLiteral("tax.locked");

// Reads every remaining row of a statement whose columns are the number, the date and the four
// totals in that order, as both shift queries select them; the date is parsed from ISO text, so
// text that does not parse gives a null QDate.
QList<ShiftRecord> readShifts(Statement &s)
{
    QList<ShiftRecord> out;
    while (s.step()) {
        ShiftRecord r;
        r.number = s.column(0).toInt();
        r.date = QDate::fromString(s.column(1).toString(), Qt::ISODate);
        r.sale = s.column(2).toLongLong();
        r.buy = s.column(3).toLongLong();
        r.saleReturn = s.column(4).toLongLong();
        r.buyReturn = s.column(5).toLongLong();
        out << r;
    }
    return out;
}

} // namespace

// Dates are kept as ISO text (yyyy-MM-dd), whose text order is calendar order, so BETWEEN in
// shiftsByDate compares them correctly.
void ensureSchema(Store &store)
{
    store.execute("CREATE TABLE IF NOT EXISTS fm_shifts(number INTEGER PRIMARY KEY, date TEXT NOT NULL,"
                  " sale INTEGER, buy INTEGER, sale_return INTEGER, buy_return INTEGER)");
    store.execute("CREATE TABLE IF NOT EXISTS fm_fiscalizations(number INTEGER PRIMARY KEY, rnm TEXT, inn TEXT,"
                  " tax_password INTEGER, session_before INTEGER, date TEXT, journal TEXT)");
}

void recordShift(Store &store, const ShiftRecord &shift)
{
    ensureSchema(store);
    // INSERT OR REPLACE keyed by the shift number: recording a number that is already there
    // overwrites its date and totals instead of adding a second row.
    store.statement("INSERT OR REPLACE INTO fm_shifts(number, date, sale, buy, sale_return, buy_return)"
                    " VALUES(?, ?, ?, ?, ?, ?)")
        .bind(1, shift.number)
        .bind(2, shift.date.toString(Qt::ISODate))
        .bind(3, shift.sale)
        .bind(4, shift.buy)
        .bind(5, shift.saleReturn)
        .bind(6, shift.buyReturn)
        .exec();
}

QList<ShiftRecord> shiftsByNumber(Store &store, int first, int last)
{
    ensureSchema(store);
    // Both ends are included: first 3 and last 5 give shifts 3, 4 and 5, ordered by number.
    Statement &s = store.statement("SELECT number, date, sale, buy, sale_return, buy_return FROM fm_shifts"
                                   " WHERE number BETWEEN ? AND ? ORDER BY number");
    s.bind(1, first).bind(2, last);
    return readShifts(s);
}

QList<ShiftRecord> shiftsByDate(Store &store, const QDate &first, const QDate &last)
{
    ensureSchema(store);
    Statement &s = store.statement("SELECT number, date, sale, buy, sale_return, buy_return FROM fm_shifts"
                                   " WHERE date BETWEEN ? AND ? ORDER BY number");
    // Both bounds are bound as ISO text, so shifts dated on the first or the last day are
    // included.
    s.bind(1, first.toString(Qt::ISODate)).bind(2, last.toString(Qt::ISODate));
    return readShifts(s);
}

std::optional<std::pair<ShiftRecord, ShiftRecord>> shiftRange(Store &store)
{
    // Reads every shift numbered from 0 up to INT32_MAX and keeps the lowest and the highest; with
    // one shift on record, both sides of the pair are that shift.
    const QList<ShiftRecord> all = shiftsByNumber(store, 0, INT32_MAX);
    if (all.isEmpty())
        return std::nullopt;
    return std::make_pair(all.first(), all.last());
}

int fiscalizationCount(Store &store)
{
    ensureSchema(store);
    Statement &s = store.statement("SELECT COUNT(*) FROM fm_fiscalizations");
    // COUNT returns a row; the 0 fallback only covers a step that fails.
    return s.step() ? s.column(0).toInt() : 0;
}

std::optional<Fiscalization> fiscalization(Store &store, int number)
{
    ensureSchema(store);
    Statement &s = store.statement("SELECT rnm, inn, tax_password, session_before, date, journal FROM fm_fiscalizations"
                                   " WHERE number = ?");
    s.bind(1, number);
    if (!s.step())
        return std::nullopt;
    Fiscalization f;
    f.number = number;
    f.rnm = s.column(0).toString();
    f.inn = s.column(1).toString();
    f.taxPassword = s.column(2).toLongLong();
    f.sessionBefore = s.column(3).toInt();
    f.date = QDate::fromString(s.column(4).toString(), Qt::ISODate);
    f.journalNumber = s.column(5).toString();
    return f;
}

int addFiscalization(Store &store, Fiscalization f)
{
    // The number is the count plus one: with two fiscalisations recorded, the new one becomes 3.
    // Any number set by the caller is replaced.
    f.number = fiscalizationCount(store) + 1;
    store.statement("INSERT INTO fm_fiscalizations(number, rnm, inn, tax_password, session_before, date, journal)"
                    " VALUES(?, ?, ?, ?, ?, ?, ?)")
        .bind(1, f.number)
        .bind(2, f.rnm)
        .bind(3, f.inn)
        .bind(4, f.taxPassword)
        .bind(5, f.sessionBefore)
        .bind(6, f.date.toString(Qt::ISODate))
        .bind(7, f.journalNumber)
        .exec();
    return f.number;
}

qint64 taxPassword(Store &store, const Profile &profile)
{
    // With no fiscalisation yet the count is 0, fiscalization(store, 0) finds no row, and the
    // model parameter is used; when that parameter has no value, the password is 0.
    if (const std::optional<Fiscalization> last = fiscalization(store, fiscalizationCount(store)))
        return last->taxPassword;
    return modelParamValue(store, profile, kDefaultTaxPasswordParam).value_or(0).toLongLong();
}

bool locked(Store &store) { return store.intValue(kLocked) != 0; }

void setLocked(Store &store, bool value) { store.setValue(kLocked, value ? 1 : 0); }

bool isInspectorCommand(zelmar::MethodId method)
{
    using M = zelmar::MethodId;
    // The commands that take the inspector's password; lockAnswer lets them through while locked.
    static const M kCommands[] = {
        M::Fiscalization, M::GetFiscalizationParameters, M::GetRangeDatesAndSessions, M::FiscalReportForDatesRange,
        M::FiscalReportForSessionRange, M::InterruptFullReport, M::PrintOperationalTaxReport,
        M::GetShortReportInSessionRange, M::GetShortReportInDatesRange, M::ReadEKLZActivizationParams,
    };
    return std::find(std::begin(kCommands), std::end(kCommands), method) != std::end(kCommands);
}

int lockAnswer(Store &store, zelmar::MethodId method)
{
    using M = zelmar::MethodId;
    // Status and parameter queries that lockAnswer also lets through while locked.
    static const M kStatusQueries[] = {M::GetECRStatus, M::GetShortECRStatus, M::GetDeviceMetrics, M::ReadModelParamValue,
                                       M::ReadModelParam};
    // An unlocked register answers 0 to every command. While locked, only the inspector's commands
    // and the listed queries get 0, and every other command gets kResultLocked.
    if (!locked(store) || isInspectorCommand(method) ||
        std::find(std::begin(kStatusQueries), std::end(kStatusQueries), method) != std::end(kStatusQueries))
        return 0;
    return kResultLocked;
}

} // namespace emu::fm
