// The fiscal storage: its status and identity, the archive, and the service documents.
#include "emulator/engine/Clock.h"
#include "emulator/engine/Engine.h"
#include "emulator/engine/FiscalDocuments.h"
#include "emulator/engine/FiscalNotifications.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/FiscalTotals.h"
#include "emulator/engine/Operators.h"
#include "emulator/handlers/Handlers.h"

#include <cmath>

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;

namespace {

// Date and Time (or another pair of date and time properties) from one moment.
void putMoment(Call &c, PropId date, PropId time, const QDateTime &moment)
{
    // The whole part of the value goes to the date property and the fraction to the time property;
    // for example 45000.75 gives a date of 45000 and a time of 0.75. An invalid moment becomes
    // 0.0, so both properties come out as zero.
    const double value = moment.isValid() ? toTDateTime(moment) : 0.0;
    c.out(date, std::floor(value));
    c.out(time, value - std::floor(value));
}

// The 32-bit number as the driver keeps it: in a signed integer, with the same bits.
int asInt32(quint32 value) { return static_cast<int>(value); }

// Both 32-bit values go out through asInt32, so a fiscal sign above 2147483647 shows as a negative
// number with the same bits; for example 4294967295 shows as -1.
void putNumberAndSign(Call &c, const fn::Document &doc)
{
    c.out(PropId::DocumentNumber, asInt32(doc.number));
    c.out(PropId::FiscalSign, asInt32(doc.fiscalSign));
}

// Returns 0 when the Password input matches an operator and kResultWrongPassword otherwise, so a
// caller can return any nonzero result straight away.
int checkOperator(Call &c)
{
    return operatorForPassword(c.store, c.profile, c.inInt(PropId::Password)) ? 0 : kResultWrongPassword;
}

// --- status and identity -----------------------------------------------------------------------

int fnGetStatus(Call &c)
{
    // Every field comes from a single fn::status snapshot, so the outputs agree with each other
    // within one call.
    const fn::Status st = fn::status(c.store, c.profile);
    c.out(PropId::FNLifeState, st.lifeState);
    c.out(PropId::FNCurrentDocument, st.currentDocument);
    // The two flags go out as 1 or 0, not as booleans.
    c.out(PropId::FNDocumentData, st.documentData ? 1 : 0);
    c.out(PropId::FNSessionState, st.sessionOpen ? 1 : 0);
    c.out(PropId::FNWarningFlags, st.warningFlags);
    // The storage's current moment is split into Date and Time in the same way as any other moment
    // here.
    putMoment(c, PropId::Date, PropId::Time, st.now);
    c.out(PropId::SerialNumber, st.serial);
    // The last document number gets the same signed view as in putNumberAndSign.
    c.out(PropId::DocumentNumber, asInt32(st.lastDocumentNumber));
    return 0;
}

int fnGetSerial(Call &c)
{
    c.out(PropId::SerialNumber, fn::serialNumber(c.store));
    return 0;
}

int fnGetVersion(Call &c)
{
    c.out(PropId::FNSoftVersion, fn::softVersion(c.profile));
    c.out(PropId::FNSoftType, fn::softType(c.profile));
    return 0;
}

int fnGetExpirationTime(Call &c)
{
    // The expiry date is paired with midnight, so Date holds a whole day count with no time
    // fraction.
    c.out(PropId::Date, toTDateTime(QDateTime(fn::expiryDate(c.store), QTime(0, 0))));
    // FreeRegistration holds how many registrations are left, and RegistrationNumber holds how
    // many have been made.
    c.out(PropId::FreeRegistration, fn::registrationsLeft(c.store, c.profile));
    c.out(PropId::RegistrationNumber, fn::registrationsDone(c.store));
    return 0;
}

int fnGetImplementation(Call &c)
{
    c.out(PropId::FNImplementation, fn::implementation(c.profile));
    return 0;
}

int fnGetOSUSupportStatus(Call &c)
{
    c.out(PropId::FNOSUSupportStatus, fn::osuStatus(c.store, c.profile));
    return 0;
}

int fnGetFreeMemoryResource(Call &c)
{
    // Both resource counts are cast to int before they are written.
    c.out(PropId::FN5YearResource, int(fn::freeDocuments(c.store, c.profile)));
    c.out(PropId::FN30DayResource, int(fn::freeOfdKilobytes(c.store, c.profile)));
    c.out(PropId::FNMarkingFillPercentage, fn::markingFillPercentage(c.store));
    return 0;
}

int fnGetDocumentSize(Call &c)
{
    c.out(PropId::DocumentSize, fn::ofdDocumentSize(c.store));
    // NotificationSize is the byte length of the first waiting notification's data, or 0 when none
    // is waiting.
    const auto notification = fn::firstWaitingNotification(c.store);
    c.out(PropId::NotificationSize, notification ? int(notification->data.size()) : 0);
    return 0;
}

// --- non-resettable totals ---------------------------------------------------------------------

constexpr PropId kSumms[fn::kTotalCount] = {PropId::Summ1,  PropId::Summ2,  PropId::Summ3,  PropId::Summ4,
                                            PropId::Summ5,  PropId::Summ6,  PropId::Summ7,  PropId::Summ8,
                                            PropId::Summ9,  PropId::Summ10, PropId::Summ11, PropId::Summ12,
                                            PropId::Summ13, PropId::Summ14, PropId::Summ15, PropId::Summ16};
// The CheckType value that makes fnGetNonClearableSummEx report correction totals instead of the
// totals of a receipt type.
constexpr int kCorrectionType = 5;

// Summ1..Summ4: the totals of income, income return, expense and expense return.
int fnGetNonClearableSumm(Call &c)
{
    // Operation types 1..4 map to Summ1..Summ4 through kSumms[op - 1]. Only values[0] of each
    // type's storage-wide, non-correction totals is reported.
    for (int op = 1; op <= 4; ++op)
        c.out(kSumms[op - 1], fn::totals(c.store, fn::TotalsScope::Storage, false, op).values[0]);
    return 0;
}

// For receipt types 1..4 the sixteen totals of the type; for 5 (corrections) the totals of the
// corrections of each type in Summ1..Summ4.
int fnGetNonClearableSummEx(Call &c)
{
    // CheckType is checked for 5 before the range test, because 5 lies outside the 1..4 receipt
    // types.
    const int type = c.inInt(PropId::CheckType);
    if (type == kCorrectionType) {
        for (int op = 1; op <= 4; ++op)
            c.out(kSumms[op - 1], fn::totals(c.store, fn::TotalsScope::Storage, true, op).values[0]);
        return 0;
    }
    // Any type other than 1..4 or 5, for example 0 or 6, is refused and no totals are written.
    if (type < 1 || type > 4)
        return fn::kResultBadParameters;
    // All kTotalCount totals of the chosen type go out in order, with values[i] written to
    // Summ(i+1).
    const fn::Totals t = fn::totals(c.store, fn::TotalsScope::Storage, false, type);
    for (int i = 0; i < fn::kTotalCount; ++i)
        c.out(kSumms[i], t.values[size_t(i)]);
    return 0;
}

int fnGetCurrentSessionParams(Call &c)
{
    // The session number, its open flag and its receipt number come from a single fn::session
    // read.
    const fn::Session s = fn::session(c.store);
    c.out(PropId::SessionNumber, s.number);
    c.out(PropId::FNSessionState, s.open ? 1 : 0);
    c.out(PropId::ReceiptNumber, s.receiptNumber);
    return 0;
}

// --- archive -----------------------------------------------------------------------------------

int fnFindDocument(Call &c)
{
    // DocumentNumber is read as an int and reinterpreted as quint32, so an input of -1 looks up
    // 4294967295. An unknown number returns kResultNoData before anything is written.
    const auto doc = fn::document(c.store, static_cast<quint32>(c.inInt(PropId::DocumentNumber)));
    if (!doc)
        return fn::kResultNoData;
    c.out(PropId::DocumentType, doc->type);
    c.out(PropId::OFDTicketReceived, doc->ofdTicket);
    putMoment(c, PropId::Date, PropId::Time, doc->moment);
    putNumberAndSign(c, *doc);
    // The fiscal sign is also sent as an unsigned decimal string; for example 3000000000 goes out
    // as -1294967296 in FiscalSign and as "3000000000" here.
    c.out(PropId::FiscalSignAsString, QString::number(doc->fiscalSign));
    // The document type decides which stored fields are reported. A field name with no matching
    // property is skipped silently.
    for (const QString &name : fn::reportedFields(doc->type)) {
        const QVariant value = doc->fields.value(name);
        // The first-unsent field holds a TDateTime number. Zero or less becomes an invalid moment,
        // so Date2 and Time2 come out as zero.
        if (name == fn::field::firstUnsent) {
            const double when = value.toDouble();
            putMoment(c, PropId::Date2, PropId::Time2, when > 0 ? fromTDateTime(when) : QDateTime());
            continue;
        }
        zelmar::PropId id;
        // The reasonCodeEx field is read as a 64-bit integer, cut to 32 bits and given the signed
        // view. Every other field goes out unchanged.
        if (zelmar::propByName(name, &id))
            c.out(id, name == fn::field::reasonCodeEx ? QVariant(asInt32(static_cast<quint32>(value.toLongLong()))) : value);
    }
    return 0;
}

int fnReadFiscalBarcode(Call &c)
{
    const auto doc = fn::document(c.store, static_cast<quint32>(c.inInt(PropId::DocumentNumber)));
    // A missing document and a document without barcode text both end in kResultNoData.
    const auto text = doc ? fn::fiscalBarcode(*doc, fn::serialNumber(c.store)) : std::nullopt;
    if (!text)
        return fn::kResultNoData;
    c.out(PropId::BarCode, *text);
    return 0;
}

// --- service documents -------------------------------------------------------------------------

int fnBeginOpenSession(Call &c) { return fn::beginOpenSession(c.store); }

// operatorForPassword returns 0 when no operator matches, and 0 is then refused. Otherwise the
// matched operator is passed on to fn::openSession.
int openSession(Call &c)
{
    const int op = operatorForPassword(c.store, c.profile, c.inInt(PropId::Password));
    if (!op)
        return kResultWrongPassword;
    return fn::openSession(c.store, c.profile, nullptr, op);
}

int fnBeginCloseSession(Call &c) { return fn::beginCloseSession(c.store); }

// Closing the shift needs a valid operator password; after that, fn::closeSession's result is
// returned as it is.
int printReportWithCleaning(Call &c)
{
    if (int rc = checkOperator(c))
        return rc;
    return fn::closeSession(c.store, c.profile, nullptr);
}

int fnBeginCalculationStateReport(Call &c) { return fn::beginCalculationReport(c.store); }

// The report is built into a local document. A nonzero result returns before any output is
// written.
int fnBuildCalculationStateReport(Call &c)
{
    fn::Document doc;
    if (int rc = fn::buildCalculationReport(c.store, c.profile, &doc))
        return rc;
    putNumberAndSign(c, doc);
    c.out(PropId::DocumentCount, doc.fields.value(fn::field::documentCount).toInt());
    // A first-unsent moment of zero or less is written as a zero Date and Time.
    const double first = doc.fields.value(fn::field::firstUnsent).toDouble();
    putMoment(c, PropId::Date, PropId::Time, first > 0 ? fromTDateTime(first) : QDateTime());
    return 0;
}

int fnBeginCloseFiscalMode(Call &c) { return fn::beginCloseFiscalMode(c.store); }

int fnCloseFiscalMode(Call &c)
{
    fn::Document doc;
    // On failure nothing is written. On success the number and sign go out in both the signed and
    // the string form, as in fnFindDocument.
    if (int rc = fn::closeFiscalMode(c.store, c.profile, &doc))
        return rc;
    putNumberAndSign(c, doc);
    c.out(PropId::FiscalSignAsString, QString::number(doc.fiscalSign));
    return 0;
}

int fnCancelDocument(Call &c) { return fn::cancelDocument(c.store); }

// RequestType is passed through to fn::resetState without any check here.
int fnResetState(Call &c) { return fn::resetState(c.store, c.profile, c.inInt(PropId::RequestType)); }

int fnCountersSync(Call &c) { return fn::syncCounters(c.store); }

// entryFor in Handlers.cpp copies the tables in order by method id. A table listed later, such as
// the wizard or report table, replaces an entry here if it binds the same id.
constexpr HandlerEntry kEntries[] = {
    {MethodId::FNGetStatus, &fnGetStatus},
    {MethodId::FNGetSerial, &fnGetSerial},
    {MethodId::FNGetVersion, &fnGetVersion},
    {MethodId::FNGetExpirationTime, &fnGetExpirationTime},
    {MethodId::FNGetImplementation, &fnGetImplementation},
    {MethodId::FNGetOSUSupportStatus, &fnGetOSUSupportStatus},
    {MethodId::FNGetFreeMemoryResource, &fnGetFreeMemoryResource},
    {MethodId::FNGetDocumentSize, &fnGetDocumentSize},
    {MethodId::FNGetNonClearableSumm, &fnGetNonClearableSumm},
    {MethodId::FNGetNonClearableSummEx, &fnGetNonClearableSummEx},
    {MethodId::FNGetCurrentSessionParams, &fnGetCurrentSessionParams},
    {MethodId::FNFindDocument, &fnFindDocument},
    {MethodId::FNReadFiscalBarcode, &fnReadFiscalBarcode},
    {MethodId::FNBeginOpenSession, &fnBeginOpenSession},
    {MethodId::OpenSession, &openSession},
    {MethodId::FNBeginCloseSession, &fnBeginCloseSession},
    {MethodId::PrintReportWithCleaning, &printReportWithCleaning},
    {MethodId::FNBeginCalculationStateReport, &fnBeginCalculationStateReport},
    {MethodId::FNBuildCalculationStateReport, &fnBuildCalculationStateReport},
    {MethodId::FNBeginCloseFiscalMode, &fnBeginCloseFiscalMode},
    {MethodId::FNCloseFiscalMode, &fnCloseFiscalMode},
    {MethodId::FNCancelDocument, &fnCancelDocument},
    {MethodId::FNResetState, &fnResetState},
    {MethodId::FNCountersSync, &fnCountersSync},
};

} // namespace

// The table is built from kEntries and merged by Handlers.cpp into the single lookup used by
// handlerFor.
HandlerTable fiscalStorageHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
