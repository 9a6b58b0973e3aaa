// the tax officer's commands: fiscalisation, its parameters, the range of shifts and dates in
// the fiscal memory, the fiscal reports over a range (short or long), the tax officer's
// operational report, the short reports' totals and the journal's activation.
//
// Every one takes the tax officer's password (Password). A wrong one is refused; on a register
// with the tax officer's lock it also locks the register until the right one comes, and the lock
// outlives the refusal.
#include "emulator/engine/Clock.h"
#include "emulator/engine/FiscalMemory.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/ModelParams.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/engine/PrintedDocuments.h"
#include "emulator/engine/Profile.h"
#include "emulator/engine/ReceiptForms.h"
#include "emulator/engine/ShiftReports.h"
#include "emulator/engine/StatusState.h"
#include "emulator/handlers/Handlers.h"
#include "emulator/store/Store.h"

#include <QRegularExpression>
#include <cmath>

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;

namespace {

constexpr int kResultBadParameter = 0x33;
constexpr int kResultNoData = 0x34;
constexpr int kResultWrongMode = 0x73;
constexpr int kCapTaxPasswordLock = 40;
const QString kFullReportUntil = QStringLiteral("fm.fullReportUntil");

// Compares against the password that fm::taxPassword gives. keepOnFailure is called on both paths,
// so the lock change survives when the command later returns a nonzero result.
int checkTaxOfficer(Call &c)
{
    const int password = c.inInt(PropId::Password);
    if (password != fm::taxPassword(c.store, c.profile)) {
        // Only models whose kCapTaxPasswordLock parameter flag is set lock on a wrong password; on
        // other models the refusal changes nothing.
        if (modelParamFlag(c.store, c.profile, kCapTaxPasswordLock)) {
            fm::setLocked(c.store, true);
            c.keepOnFailure();
        }
        return fm::kResultWrongPassword;
    }
    // The right password lifts the lock, whatever the command answers next (each command
    // refuses before it changes anything else).
    fm::setLocked(c.store, false);
    c.keepOnFailure();
    c.out(PropId::EnteredTaxPassword, password);
    return 0;
}

// Both conversions work on whole days. dateValue gives midnight of the date, and dateOf drops the
// fraction first, so 45000.6 and 45000.1 name the same date.
double dateValue(const QDate &date) { return toTDateTime(QDateTime(date, QTime(0, 0))); }
QDate dateOf(double value) { return fromTDateTime(std::floor(value)).date(); }

void putRange(Call &c, const fm::ShiftRecord &first, const fm::ShiftRecord &last)
{
    c.out(PropId::FirstSessionNumber, first.number);
    c.out(PropId::LastSessionNumber, last.number);
    c.out(PropId::FirstSessionDate, dateValue(first.date));
    c.out(PropId::LastSessionDate, dateValue(last.date));
}

// Needs at least one digit and nothing else, within maxLength. For a limit of 12, "012345678901"
// passes, while "", "12 34" and a 13-digit string fail.
bool digitsOnly(const QString &text, int maxLength)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return text.size() <= maxLength && digits.match(text).hasMatch();
}

int fiscalization(Call &c)
{
    if (int rc = checkTaxOfficer(c))
        return rc;
    // The shift mode is refreshed before it is checked, and fiscalisation is refused unless the
    // shift is closed.
    fn::refreshShiftMode(c.store);
    if (c.store.intValue(key::ecrMode, kModeShiftClosed) != kModeShiftClosed)
        return kResultWrongMode;
    const int done = fm::fiscalizationCount(c.store);
    // done counts the fiscalisations already recorded; once it reaches kFiscalizationsAllowed, no
    // further one is accepted.
    if (done >= fm::kFiscalizationsAllowed)
        return kResultWrongMode;
    // Both numbers are trimmed before the digit check (16 digits at most for RNM, 12 for INN), so
    // surrounding blanks are accepted but not stored.
    const QString rnm = c.inStr(PropId::RNM).trimmed();
    const QString inn = c.inStr(PropId::INN).trimmed();
    const int newPassword = c.inInt(PropId::NewPasswordTI);
    if (!digitsOnly(rnm, 16) || !digitsOnly(inn, 12) || newPassword < 0)
        return kResultBadParameter;
    fm::Fiscalization f;
    f.rnm = rnm;
    f.inn = inn;
    f.taxPassword = newPassword;
    f.sessionBefore = fn::session(c.store).number;
    f.date = registerNow(c.store).date();
    // The last eight characters of the serial number, followed by the new ordinal padded to two
    // digits. Serial 0012345678 with done = 0 gives 1234567801; a shorter serial is used whole.
    f.journalNumber = QStringLiteral("%1%2").arg(c.store.strValue(key::serialNumber).right(8)).arg(done + 1, 2, 10, QLatin1Char('0'));
    // The number that addFiscalization returns feeds the two counters getECRStatus reports,
    // RegistrationNumber and FreeRegistration.
    const int number = fm::addFiscalization(c.store, f);
    c.store.setValue(QStringLiteral("fm.registrations"), number);
    c.store.setValue(QStringLiteral("fm.registrationsLeft"), fm::kFiscalizationsAllowed - number);
    c.store.setValue(QStringLiteral("inn"), inn);
    const int width = form::width(c.store, c.profile);
    printed::printServiceDocument(c.store, c.profile, QStringLiteral("ФИСКАЛИЗАЦИЯ"), 0,
                                  {form::spread(QStringLiteral("РНМ"), rnm, width), form::spread(QStringLiteral("ИНН"), inn, width),
                                   form::spread(QStringLiteral("ФИСКАЛИЗАЦИЯ №"), QString::number(number), width),
                                   form::spread(QStringLiteral("ОСТАЛОСЬ"), QString::number(fm::kFiscalizationsAllowed - number), width)});
    // The new password is the tax officer's from now on.
    c.out(PropId::EnteredTaxPassword, newPassword);
    // SessionNumber is the shift number taken before the fiscalisation, as stored in its record.
    c.out(PropId::RegistrationNumber, number);
    c.out(PropId::FreeRegistration, fm::kFiscalizationsAllowed - number);
    c.out(PropId::SessionNumber, f.sessionBefore);
    c.out(PropId::Date, dateValue(f.date));
    return 0;
}

int getFiscalizationParameters(Call &c)
{
    if (int rc = checkTaxOfficer(c))
        return rc;
    // Looked up by the requested registration number. No record gives kResultNoData, with nothing
    // output beyond the password echo.
    const std::optional<fm::Fiscalization> f = fm::fiscalization(c.store, c.inInt(PropId::RegistrationNumber));
    if (!f)
        return kResultNoData;
    c.out(PropId::NewPasswordTI, int(f->taxPassword));
    c.out(PropId::RNM, f->rnm);
    c.out(PropId::INN, f->inn);
    c.out(PropId::SessionNumber, f->sessionBefore);
    c.out(PropId::Date, dateValue(f->date));
    return 0;
}

int getRangeDatesAndSessions(Call &c)
{
    if (int rc = checkTaxOfficer(c))
        return rc;
    // With no range to report, the answer is kResultNoData; otherwise first and second are the
    // range's two ends.
    const auto range = fm::shiftRange(c.store);
    if (!range)
        return kResultNoData;
    putRange(c, range->first, range->second);
    return 0;
}

// The shifts a range command names: by number or by date.
QList<fm::ShiftRecord> shiftsOfRange(Call &c, bool byDate)
{
    // Dates are cut to whole days by dateOf, while session numbers pass to fm::shiftsByNumber as
    // given.
    return byDate ? fm::shiftsByDate(c.store, dateOf(c.inDouble(PropId::FirstSessionDate)), dateOf(c.inDouble(PropId::LastSessionDate)))
                  : fm::shiftsByNumber(c.store, c.inInt(PropId::FirstSessionNumber), c.inInt(PropId::LastSessionNumber));
}

QStringList totalLines(const fm::ShiftRecord &t, int width)
{
    return {form::spread(QStringLiteral("ПРИХОД"), form::sum(t.sale), width),
            form::spread(QStringLiteral("РАСХОД"), form::sum(t.buy), width),
            form::spread(QStringLiteral("ВОЗВРАТ ПРИХОДА"), form::sum(t.saleReturn), width),
            form::spread(QStringLiteral("ВОЗВРАТ РАСХОДА"), form::sum(t.buyReturn), width)};
}

// Adds the four totals of every shift into a default-constructed record. The callers check for an
// empty list first.
fm::ShiftRecord sumOf(const QList<fm::ShiftRecord> &shifts)
{
    fm::ShiftRecord t;
    for (const fm::ShiftRecord &s : shifts) {
        t.sale += s.sale;
        t.buy += s.buy;
        t.saleReturn += s.saleReturn;
        t.buyReturn += s.buyReturn;
    }
    return t;
}

int fiscalReport(Call &c)
{
    if (int rc = checkTaxOfficer(c))
        return rc;
    // Both range commands share this handler; the method chooses whether the range is read as
    // dates or as session numbers.
    const bool byDate = c.method() == MethodId::FiscalReportForDatesRange;
    const QList<fm::ShiftRecord> shifts = shiftsOfRange(c, byDate);
    if (shifts.isEmpty())
        return kResultNoData;
    // ReportType true asks for the full report, which adds a section per shift before the overall
    // totals. False prints only the header and the totals.
    const bool full = c.inBool(PropId::ReportType);
    const int width = form::width(c.store, c.profile);
    const fm::ShiftRecord &first = shifts.first();
    const fm::ShiftRecord &last = shifts.last();
    QStringList lines;
    lines << form::centred(full ? QStringLiteral("ПОЛНЫЙ") : QStringLiteral("СОКРАЩЕННЫЙ"), width)
          << form::spread(QStringLiteral("СМЕНЫ"), QStringLiteral("%1-%2").arg(first.number).arg(last.number), width)
          << form::spread(QStringLiteral("ДАТЫ"), first.date.toString(QStringLiteral("dd.MM.yyyy")) + u'-' +
                                                    last.date.toString(QStringLiteral("dd.MM.yyyy")), width);
    if (full) {
        for (const fm::ShiftRecord &s : shifts) {
            lines << form::rule(width)
                  << form::spread(QStringLiteral("СМЕНА %1").arg(s.number), s.date.toString(QStringLiteral("dd.MM.yyyy")), width)
                  << totalLines(s, width);
        }
    }
    // The closing total sums every shift in the range, for both report types.
    lines << form::rule(width) << form::centred(QStringLiteral("ИТОГ"), width) << totalLines(sumOf(shifts), width);
    printed::printServiceDocument(c.store, c.profile, QStringLiteral("ФИСКАЛЬНЫЙ ОТЧЕТ"), 0, lines);
    if (full) {
        // A long report goes on printing for a while; until then it can be interrupted.
        const int lineMs = c.profile.raw.value(QStringLiteral("printer")).toObject().value(QStringLiteral("lineTimeMs")).toInt(2);
        // The deadline is now plus the report's line count times the printer's line time, which is
        // 2 ms when the profile gives none. For example, 30 lines at 2 ms end 60 ms from now.
        // interruptFullReport reads this deadline.
        c.store.setValue(kFullReportUntil, QDateTime::currentMSecsSinceEpoch() + qint64(lines.size()) * lineMs);
    }
    putRange(c, first, last);
    return 0;
}

int interruptFullReport(Call &c)
{
    if (int rc = checkTaxOfficer(c))
        return rc;
    // Only a report still within its deadline gets the interrupted line and is finished. The
    // stored deadline is removed either way, so a second interrupt prints nothing.
    if (c.store.intValue(kFullReportUntil) > QDateTime::currentMSecsSinceEpoch()) {
        printLine(c.store, QStringLiteral("ОТЧЕТ ПРЕРВАН"));
        printed::finish(c.store);
    }
    c.store.removeValue(kFullReportUntil);
    return 0;
}

int printOperationalTaxReport(Call &c)
{
    if (int rc = checkTaxOfficer(c))
        return rc;
    const int width = form::width(c.store, c.profile);
    QStringList lines;
    lines << form::spread(QStringLiteral("ЗАВ. №"), c.store.strValue(key::serialNumber), width)
          << form::spread(QStringLiteral("ФИСКАЛИЗАЦИЙ"), QString::number(fm::fiscalizationCount(c.store)), width)
          << form::spread(QStringLiteral("ОСТАЛОСЬ"), QString::number(fm::kFiscalizationsAllowed - fm::fiscalizationCount(c.store)), width);
    // The range line appears only when the fiscal memory reports a range of shifts. The rest of
    // the report is the X report's body, under a rule.
    if (const auto range = fm::shiftRange(c.store))
        lines << form::spread(QStringLiteral("СМЕНЫ В ФП"), QStringLiteral("%1-%2").arg(range->first.number).arg(range->second.number), width);
    lines << form::rule(width) << reports::body(c.store, c.profile, reports::Kind::X, width);
    printed::printServiceDocument(c.store, c.profile, QStringLiteral("ОПЕРАТИВНЫЙ ОТЧЕТ НИ"), 0, lines);
    return 0;
}

int shortReport(Call &c)
{
    if (int rc = checkTaxOfficer(c))
        return rc;
    // Uses the same range selection as fiscalReport, with the dates form chosen by
    // GetShortReportInDatesRange.
    const QList<fm::ShiftRecord> shifts = shiftsOfRange(c, c.method() == MethodId::GetShortReportInDatesRange);
    if (shifts.isEmpty())
        return kResultNoData;
    putRange(c, shifts.first(), shifts.last());
    const fm::ShiftRecord total = sumOf(shifts);
    // Summ1 to Summ4 carry the sums of sale, buy, sale return and buy return, in that order: the
    // same totals that fiscalReport prints.
    c.out(PropId::Summ1, total.sale);
    c.out(PropId::Summ2, total.buy);
    c.out(PropId::Summ3, total.saleReturn);
    c.out(PropId::Summ4, total.buyReturn);
    return 0;
}

int readJournalActivation(Call &c)
{
    if (int rc = checkTaxOfficer(c))
        return rc;
    const std::optional<fm::Fiscalization> f = fm::fiscalization(c.store, c.inInt(PropId::RegistrationNumber));
    if (!f)
        return kResultNoData;
    c.out(PropId::Date, dateValue(f->date));
    c.out(PropId::SessionNumber, f->sessionBefore);
    // The journal number that fiscalization built from the serial number and the ordinal.
    c.out(PropId::EKLZNumber, f->journalNumber);
    return 0;
}

// Two pairs of entries share fiscalReport and shortReport, which tell their two forms apart by
// c.method().
constexpr HandlerEntry kEntries[] = {
    {MethodId::Fiscalization, &fiscalization},
    {MethodId::GetFiscalizationParameters, &getFiscalizationParameters},
    {MethodId::GetRangeDatesAndSessions, &getRangeDatesAndSessions},
    {MethodId::FiscalReportForDatesRange, &fiscalReport},
    {MethodId::FiscalReportForSessionRange, &fiscalReport},
    {MethodId::InterruptFullReport, &interruptFullReport},
    {MethodId::PrintOperationalTaxReport, &printOperationalTaxReport},
    {MethodId::GetShortReportInSessionRange, &shortReport},
    {MethodId::GetShortReportInDatesRange, &shortReport},
    {MethodId::ReadEKLZActivizationParams, &readJournalActivation},
};

} // namespace

HandlerTable taxOfficerHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
