// The virtual register's fiscal storage: life, shift documents, the archive and its queries.
#include "common/RNMUtil.h"
#include "driver/core/ResultCodes.h"
#include "emulator/engine/Clock.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/engine/Registers.h"
#include "emulator/engine/StateInit.h"
#include "emulator/engine/StatusState.h"
#include "emulator/engine/Tables.h"
#include "emulator/store/Store.h"
#include "tests/support/VirtualRegister.h"

#include <QTemporaryDir>
#include <functional>

using namespace zelmar;
namespace fn = emu::fn;

namespace {

// Exercises the emulated fiscal storage through the driver. It covers the life states from new
// through fiscal, post-fiscal and closed, shift documents, cancelled and tagged documents, the
// calculation report and document lookup. It also checks clock and warning rules, the registers,
// error texts, persistence, and a raw key-update exchange. The FiscalStorage fixture logs in as
// system administrator and offers helpers that change the store inside engine->transact. Status
// calls such as FNGetStatus must run before the properties they fill are read. The last tests open
// a store file by hand through OwnStore to check profile-driven start-up and the archive-capacity
// rule.
constexpr int kOtherState = 2;
// The storage's code for a request that has nothing to return, such as a document number not in
// the archive.
constexpr int kNoData = 8;
// Set in SetUp and restored after the wrong-password case, so every status call runs with this
// password.
constexpr int kSysAdminPassword = 30;

class FiscalStorage : public VirtualRegisterTest {
public:
    using VirtualRegisterTest::driver;

    void SetUp() override
    {
        VirtualRegisterTest::SetUp();
        driver->SetPassword(kSysAdminPassword);
    }

    // Registers directly in the store and checks both that the transaction ran and that
    // makeRegistered returned 0. An ASSERT failure leaves only this helper, not the calling test.
    void Register()
    {
        int rc = -1;
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { rc = fn::makeRegistered(s, engine->profile()); }));
        ASSERT_EQ(rc, 0);
    }

    // Opens a shift in the two driver steps: begin first, then open.
    void OpenShift()
    {
        ASSERT_EQ(driver->FNBeginOpenSession(), 0);
        ASSERT_EQ(driver->OpenSession(), 0);
    }

    // Moves the register's stored clock, not the system clock. A negative number of seconds moves
    // it back.
    void MoveClock(qint64 seconds)
    {
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { emu::setRegisterNow(s, emu::registerNow(s).addSecs(seconds)); }));
    }

    // Reads the mode through the short status, so the value is fresh at each call.
    int EcrMode()
    {
        EXPECT_EQ(driver->GetShortECRStatus(), 0);
        return driver->ECRMode();
    }

    int LastDocument()
    {
        EXPECT_EQ(driver->FNGetStatus(), 0);
        return driver->DocumentNumber();
    }

    // Returns the printed tape from entry id since onward; 0 returns all of it.
    QString Tape(qint64 since = 0)
    {
        QString text;
        engine->transact([&](emu::Store &s) { text = emu::tapeText(s, since); });
        return text;
    }

    // The last tape id, taken before a step so that Tape(since) returns only what that step
    // printed.
    qint64 TapeEnd()
    {
        qint64 id = 0;
        engine->transact([&](emu::Store &s) { id = emu::lastTapeId(s); });
        return id;
    }

    // Runs f in a transaction and returns its value. T stays default-constructed if the lambda
    // never runs.
    template <class T> T WithStore(const std::function<T(emu::Store &)> &f)
    {
        T value{};
        engine->transact([&](emu::Store &s) { value = f(s); });
        return value;
    }
};

} // namespace

TEST_F(FiscalStorage, NewRegisterHasASetUpStorageWithAnEmptyArchive)
{
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNLifeState(), fn::kLifeNew);
    EXPECT_EQ(driver->FNCurrentDocument(), 0);
    EXPECT_EQ(driver->FNSessionState(), 0);
    EXPECT_EQ(driver->DocumentNumber(), 0);
    // A new storage already has its 16-digit serial.
    EXPECT_EQ(driver->SerialNumber().size(), 16);
    EXPECT_EQ(EcrMode(), emu::kModeShiftClosed);

    driver->SetDocumentNumber(1);
    // The archive is empty, so document 1 is not found.
    EXPECT_EQ(driver->FNFindDocument(), kNoData);
    ASSERT_EQ(driver->FNGetExpirationTime(), 0);
    EXPECT_EQ(driver->RegistrationNumber(), 0);
    EXPECT_EQ(driver->FreeRegistration(), 30);
    // The expiry date read through FNGetExpirationTime lies after the current time.
    EXPECT_GT(driver->Date(), emu::toTDateTime(QDateTime::currentDateTime()));
}

TEST_F(FiscalStorage, MadeRegisteredHoldsItsRegistrationInTheArchiveAndTheFiscalTable)
{
    Register();
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNLifeState(), fn::kLifeFiscal);
    EXPECT_EQ(driver->DocumentNumber(), 1);

    driver->SetDocumentNumber(1);
    ASSERT_EQ(driver->FNFindDocument(), 0);
    EXPECT_EQ(driver->DocumentType(), fn::kDocRegistration);
    EXPECT_EQ(driver->INN(), QStringLiteral("7712345671"));
    EXPECT_EQ(driver->KKTRegistrationNumber().size(), 16);

    const fn::Registration expected = fn::sampleRegistration(engine->profile().identity.value("serialNumber").toString());
    EXPECT_EQ(driver->KKTRegistrationNumber(), expected.rnm);
    // Table 18, row 1: field 2 holds the INN, field 3 the registration number and field 12 the
    // OFD's INN, each as in the sample registration.
    for (auto [field, value] : {std::pair{2, expected.inn}, {3, expected.rnm}, {12, expected.innOfd}}) {
        driver->SetTableNumber(18);
        driver->SetRowNumber(1);
        driver->SetFieldNumber(field);
        ASSERT_EQ(driver->ReadTable(), 0);
        EXPECT_EQ(driver->ValueOfFieldString(), value) << field;
    }
    ASSERT_EQ(driver->FNGetExpirationTime(), 0);
    EXPECT_EQ(driver->RegistrationNumber(), 1);
    // One registration has been used, so the free count drops from 30 to 29.
    EXPECT_EQ(driver->FreeRegistration(), 29);
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->INN(), expected.inn);

    // A second call leaves a registered storage as it is.
    Register();
    EXPECT_EQ(LastDocument(), 1);
}

TEST_F(FiscalStorage, SampleRegistrationCarriesAValidRegistrationNumber)
{
    const QString serial = engine->profile().identity.value("serialNumber").toString();
    const fn::Registration sample = fn::sampleRegistration(serial);
    EXPECT_TRUE(IsValidRNM(sample.rnm, sample.inn, serial));
    // Adding a digit to the serial makes the same number invalid, so the number is bound to this
    // serial.
    EXPECT_FALSE(IsValidRNM(sample.rnm, sample.inn, serial + QLatin1Char('1')));
}

TEST_F(FiscalStorage, ShiftOpenedAndClosedLeavesTwoNumberedDocumentsAndAClosedShift)
{
    Register();
    // Marks the end of the tape so that only this test's printouts are checked.
    const qint64 tapeBefore = TapeEnd();

    ASSERT_EQ(driver->FNBeginOpenSession(), 0);
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNCurrentDocument(), fn::kOpenShiftOpening);
    EXPECT_EQ(driver->FNDocumentData(), 0);
    EXPECT_EQ(EcrMode(), emu::kModeDocumentOpen);
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->OpenDocumentNumber(), 2) << "the number the open document will get";

    ASSERT_EQ(driver->OpenSession(), 0);
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNCurrentDocument(), 0);
    EXPECT_EQ(driver->FNSessionState(), 1);
    EXPECT_EQ(driver->DocumentNumber(), 2);
    EXPECT_EQ(EcrMode(), emu::kModeShiftOpen);
    ASSERT_EQ(driver->FNGetCurrentSessionParams(), 0);
    EXPECT_EQ(driver->SessionNumber(), 1);
    EXPECT_EQ(driver->FNSessionState(), 1);

    ASSERT_EQ(driver->FNBeginCloseSession(), 0);
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNCurrentDocument(), fn::kOpenShiftClosing);
    ASSERT_EQ(driver->PrintReportWithCleaning(), 0);

    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNSessionState(), 0);
    EXPECT_EQ(driver->FNCurrentDocument(), 0);
    EXPECT_EQ(driver->DocumentNumber(), 3);
    EXPECT_EQ(EcrMode(), emu::kModeShiftClosed);
    ASSERT_EQ(driver->GetECRStatus(), 0);
    // With the shift closed, the status reports the last closed shift's number.
    EXPECT_EQ(driver->SessionNumber(), 1) << "the last closed shift";
    EXPECT_EQ(driver->OpenDocumentNumber(), 0);

    double previous = 0;
    for (auto [number, type] : {std::pair{2, fn::kDocOpenShift}, {3, fn::kDocCloseShift}}) {
        driver->SetDocumentNumber(number);
        ASSERT_EQ(driver->FNFindDocument(), 0) << number;
        EXPECT_EQ(driver->DocumentType(), type);
        EXPECT_EQ(driver->DocumentNumber(), number);
        EXPECT_EQ(driver->SessionNumber(), 1);
        // Each document's moment is no earlier than the one before it.
        EXPECT_GE(driver->Date() + driver->Time(), previous);
        previous = driver->Date() + driver->Time();
    }
    const QString tape = Tape(tapeBefore);
    EXPECT_TRUE(tape.contains(QStringLiteral("ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ"))) << tape.toStdString();
    EXPECT_TRUE(tape.contains(QStringLiteral("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ")));
    // The opening report is printed before the closing report.
    EXPECT_LT(tape.indexOf(QStringLiteral("ОТКРЫТИИ")), tape.indexOf(QStringLiteral("ЗАКРЫТИИ")));

    // The next shift has the next number; the register commands work in one step as well.
    ASSERT_EQ(driver->OpenSession(), 0);
    ASSERT_EQ(driver->FNGetCurrentSessionParams(), 0);
    EXPECT_EQ(driver->SessionNumber(), 2);
    ASSERT_EQ(driver->PrintReportWithCleaning(), 0);
    // The second shift adds documents 4 and 5.
    EXPECT_EQ(LastDocument(), 5);
}

TEST_F(FiscalStorage, CallsOutOfOrderOrInTheWrongLifeStateGetTheStorageCode)
{
    struct Case {
        const char *name;
        // Puts the register into the state that the case needs before the call.
        std::function<void(FiscalStorage &)> arrange;
        std::function<int(TZelmar &)> act;
        int expected;
    };
    const auto none = [](FiscalStorage &) {};
    const auto registered = [](FiscalStorage &t) { t.Register(); };
    const auto shiftOpen = [](FiscalStorage &t) {
        t.Register();
        t.OpenShift();
    };
    const auto openingBegun = [](FiscalStorage &t) {
        t.Register();
        ASSERT_EQ(t.driver->FNBeginOpenSession(), 0);
    };
    const Case cases[] = {
        {"begin shift, unregistered", none, [](TZelmar &d) { return d.FNBeginOpenSession(); }, kOtherState},
        {"open shift, unregistered", none, [](TZelmar &d) { return d.OpenSession(); }, kOtherState},
        {"calculation report, unregistered", none, [](TZelmar &d) { return d.FNBeginCalculationStateReport(); }, kOtherState},
        {"close fiscal mode, unregistered", none, [](TZelmar &d) { return d.FNBeginCloseFiscalMode(); }, kOtherState},
        {"begin close, shift closed", registered, [](TZelmar &d) { return d.FNBeginCloseSession(); }, kOtherState},
        {"Z report, shift closed", registered, [](TZelmar &d) { return d.PrintReportWithCleaning(); }, kOtherState},
        {"build report while the opening is begun", openingBegun, [](TZelmar &d) { return d.FNBuildCalculationStateReport(); }, kOtherState},
        {"build report, unregistered", none, [](TZelmar &d) { return d.FNBuildCalculationStateReport(); }, kOtherState},
        {"close fiscal mode without begin", registered, [](TZelmar &d) { return d.FNCloseFiscalMode(); }, kOtherState},
        {"begin shift, shift open", shiftOpen, [](TZelmar &d) { return d.FNBeginOpenSession(); }, kOtherState},
        {"open shift, shift open", shiftOpen, [](TZelmar &d) { return d.OpenSession(); }, kOtherState},
        {"close fiscal mode, shift open", shiftOpen, [](TZelmar &d) { return d.FNBeginCloseFiscalMode(); }, kOtherState},
        {"report while the opening is begun", openingBegun, [](TZelmar &d) { return d.FNBeginCalculationStateReport(); }, kOtherState},
        {"counters sync while a document is open", openingBegun, [](TZelmar &d) { return d.FNCountersSync(); }, kOtherState},
        {"Z report with a wrong password", shiftOpen,
         [](TZelmar &d) {
             // The password is put back before returning, so the status calls that follow the act
             // still work.
             d.SetPassword(123456);
             const int rc = d.PrintReportWithCleaning();
             d.SetPassword(kSysAdminPassword);
             return rc;
         },
         0x4F},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a register of its own.
        stateFile = m_dir.path() + QStringLiteral("/case%1.sqlite").arg(++index);
        driver = makeDriver();
        driver->SetPassword(kSysAdminPassword);
        engine = emu::Engine::shared(stateFile);
        c.arrange(*this);
        ASSERT_EQ(driver->FNGetStatus(), 0);
        // A snapshot of the storage and register state, compared after the refused call to show
        // that nothing changed.
        const int lifeBefore = driver->FNLifeState(), documentBefore = driver->FNCurrentDocument();
        const int lastBefore = driver->DocumentNumber(), shiftBefore = driver->FNSessionState();
        const int modeBefore = EcrMode();

        EXPECT_EQ(c.act(*driver), c.expected);

        ASSERT_EQ(driver->FNGetStatus(), 0);
        EXPECT_EQ(driver->FNLifeState(), lifeBefore);
        EXPECT_EQ(driver->FNCurrentDocument(), documentBefore);
        EXPECT_EQ(driver->DocumentNumber(), lastBefore);
        EXPECT_EQ(driver->FNSessionState(), shiftBefore);
        EXPECT_EQ(EcrMode(), modeBefore);
    }
}

TEST_F(FiscalStorage, CancelDropsTheOpenDocumentAndItsTags)
{
    Register();
    ASSERT_EQ(driver->FNBeginOpenSession(), 0);
    driver->SetTagNumber(1021);
    driver->SetTagType(7);
    driver->SetTagValueStr(QStringLiteral("Кассир Отменённый"));
    // A tag of number 1021 and type 7, carrying a string, is added to the open opening report.
    ASSERT_EQ(driver->FNSendTag(), 0);
    ASSERT_EQ(driver->FNGetStatus(), 0);
    // FNDocumentData counts the one tag now held by the open document.
    EXPECT_EQ(driver->FNDocumentData(), 1);

    ASSERT_EQ(driver->FNCancelDocument(), 0);
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNCurrentDocument(), 0);
    EXPECT_EQ(driver->FNDocumentData(), 0);
    EXPECT_EQ(driver->DocumentNumber(), 1);
    EXPECT_EQ(EcrMode(), emu::kModeShiftClosed);
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->OpenDocumentNumber(), 0);
    EXPECT_NE(driver->FNSendTag(), 0) << "no document takes tags now";
    EXPECT_EQ(driver->FNCancelDocument(), 0) << "nothing open is not an error";

    // The next opening report does not carry the cancelled tag.
    OpenShift();
    // The cancel took no number, because DocumentNumber stayed at 1, so the next opening report
    // becomes document 2.
    const auto doc = WithStore<std::optional<fn::Document>>([](emu::Store &s) { return fn::document(s, 2); });
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->tlv.contains(QByteArray("\xCE\xF2\xEC\xE5\xED", 5))) << "cp1251 of \"Отмен\"";
}

TEST_F(FiscalStorage, TagsSentIntoTheOpenDocumentEndUpInItsBody)
{
    Register();
    ASSERT_EQ(driver->FNBeginOpenSession(), 0);
    driver->SetTagNumber(1021);
    driver->SetTagType(7);
    driver->SetTagValueStr(QStringLiteral("Petrov"));
    ASSERT_EQ(driver->FNSendTag(), 0);
    ASSERT_EQ(driver->OpenSession(), 0);
    const auto doc = WithStore<std::optional<fn::Document>>([](emu::Store &s) { return fn::document(s, 2); });
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->tlv.contains(QByteArray("\xFD\x03\x06\x00Petrov", 10)));
    // The body starts with the document number (tag 1040) and carries the shift number (1038).
    EXPECT_TRUE(doc->tlv.startsWith(QByteArray("\x10\x04\x04\x00\x02\x00\x00\x00", 8)));
    EXPECT_TRUE(doc->tlv.contains(QByteArray("\x0E\x04\x04\x00\x01\x00\x00\x00", 8)));
}

TEST_F(FiscalStorage, CalculationReportCountsTheDocumentsTheOfdHasNotConfirmed)
{
    Register();
    OpenShift();
    driver->SetDocumentNumber(1);
    ASSERT_EQ(driver->FNFindDocument(), 0);
    // Document 1 is the oldest document the OFD has not confirmed, so its moment is the one the
    // report gives.
    const double firstMoment = driver->Date() + driver->Time();

    ASSERT_EQ(driver->FNBeginCalculationStateReport(), 0);
    ASSERT_EQ(driver->FNBuildCalculationStateReport(), 0);
    // The report becomes document 3 and counts documents 1 and 2, not itself.
    EXPECT_EQ(driver->DocumentNumber(), 3);
    EXPECT_EQ(driver->DocumentCount(), 2);
    EXPECT_NEAR(driver->Date() + driver->Time(), firstMoment, 1e-6);
    const int sign = driver->FiscalSign();

    driver->SetDocumentNumber(3);
    ASSERT_EQ(driver->FNFindDocument(), 0);
    EXPECT_EQ(driver->DocumentType(), fn::kDocCalculationReport);
    EXPECT_EQ(driver->DocumentCount(), 2);
    EXPECT_NEAR(driver->Date2() + driver->Time2(), firstMoment, 1e-6);
    // The document found by number carries the same fiscal sign that the build returned.
    EXPECT_EQ(driver->FiscalSign(), sign);
    // The sign is shown as an unsigned 32-bit decimal, so a negative int prints as its unsigned
    // value.
    EXPECT_EQ(driver->FiscalSignAsString(), QString::number(quint32(sign)));

    // Confirmed documents no longer count; the report is also built in one command.
    engine->transact([](emu::Store &s) { fn::confirmByOfd(s, 3); });
    ASSERT_EQ(driver->FNBuildCalculationStateReport(), 0);
    // With documents up to 3 confirmed, the new report, document 4, counts none. When nothing is
    // waiting, the date comes back as zero.
    EXPECT_EQ(driver->DocumentNumber(), 4);
    EXPECT_EQ(driver->DocumentCount(), 0);
    EXPECT_EQ(driver->Date() + driver->Time(), 0.0);
    EXPECT_EQ(EcrMode(), emu::kModeShiftOpen);
}

TEST_F(FiscalStorage, ClosingTheFiscalModeEndsTheFiscalLifeAndTheOfdClosesTheArchive)
{
    Register();
    ASSERT_EQ(driver->FNBeginCloseFiscalMode(), 0);
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNCurrentDocument(), fn::kOpenFiscalModeClosing);
    ASSERT_EQ(driver->FNCloseFiscalMode(), 0);
    // Closing the fiscal mode makes document 2.
    EXPECT_EQ(driver->DocumentNumber(), 2);
    EXPECT_EQ(driver->FiscalSignAsString(), QString::number(quint32(driver->FiscalSign())));

    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNLifeState(), fn::kLifePostFiscal);
    // After the close, a shift cannot be opened and the close cannot be repeated.
    EXPECT_EQ(driver->OpenSession(), kOtherState);
    EXPECT_EQ(driver->FNBeginCloseFiscalMode(), kOtherState);
    EXPECT_EQ(driver->FNBeginCalculationStateReport(), 0) << "the settlement report still goes out";
    ASSERT_EQ(driver->FNBuildCalculationStateReport(), 0);

    // Confirming document 2 is not enough, because the report built above, document 3, still
    // waits.
    engine->transact([&](emu::Store &s) { fn::confirmByOfd(s, 2); });
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNLifeState(), fn::kLifePostFiscal) << "document 3 still waits";
    engine->transact([&](emu::Store &s) { fn::confirmByOfd(s, 3); });
    ASSERT_EQ(driver->FNGetStatus(), 0);
    // The storage moves to closed only when every document has been confirmed, and after that it
    // refuses the report too.
    EXPECT_EQ(driver->FNLifeState(), fn::kLifeClosed);
    EXPECT_EQ(driver->FNBeginCalculationStateReport(), kOtherState);
}

TEST_F(FiscalStorage, FindDocumentReportsTheFieldsOfEachType)
{
    Register();
    OpenShift();
    // Documents the receipt and registration commands make, built through the storage itself.
    const auto build = [&](int open, int type, const QVariantMap &fields) {
        int rc = -1;
        engine->transact([&](emu::Store &s) {
            rc = fn::beginDocument(s, open);
            if (rc == 0)
                rc = fn::buildDocument(s, engine->profile(), open, type, fields, nullptr);
        });
        ASSERT_EQ(rc, 0) << type;
    };
    build(fn::kOpenReceipt, fn::kDocReceipt, {{fn::field::sessionNumber, 1}, {fn::field::operationType, 2}, {fn::field::amount, 1234500}});
    build(fn::kOpenCorrectionReceipt, fn::kDocCorrectionReceipt, {{fn::field::sessionNumber, 1}, {fn::field::operationType, 1}, {fn::field::amount, 50000}});
    build(fn::kOpenCorrectionStrictForm, fn::kDocCorrectionStrictForm, {{fn::field::sessionNumber, 1}, {fn::field::operationType, 3}, {fn::field::amount, 10000}});
    build(fn::kOpenReregistration, fn::kDocReregistration,
          {{fn::field::inn, QStringLiteral("7712345671")}, {fn::field::innOfd, QStringLiteral("7702000004")},
           {fn::field::rnm, QStringLiteral("0000000001053676")}, {fn::field::taxType, 3}, {fn::field::workMode, 0x21},
           {fn::field::workModeEx, 5}, {fn::field::reasonCode, 4}, {fn::field::reasonCodeEx, qint64(0x80000003u)}});
    // The Z report and the fiscal-mode close add documents 7 and 8 after the four built above.
    ASSERT_EQ(driver->PrintReportWithCleaning(), 0);
    ASSERT_EQ(driver->FNBeginCloseFiscalMode(), 0);
    ASSERT_EQ(driver->FNCloseFiscalMode(), 0);

    struct Expect {
        int number;
        int type;
        std::function<void(TZelmar &)> check;
    };
    const Expect expectations[] = {
        {1, fn::kDocRegistration, [](TZelmar &d) {
             EXPECT_EQ(d.INN(), QStringLiteral("7712345671"));
             EXPECT_EQ(d.INNOFD(), QStringLiteral("7702000004"));
             EXPECT_EQ(d.TaxType(), 1);
             EXPECT_EQ(d.WorkMode(), 0);
         }},
        {2, fn::kDocOpenShift, [](TZelmar &d) { EXPECT_EQ(d.SessionNumber(), 1); }},
        {3, fn::kDocReceipt, [](TZelmar &d) {
             EXPECT_EQ(d.OperationType(), 2);
             EXPECT_EQ(d.Summ1(), 1234500);
         }},
        {4, fn::kDocCorrectionReceipt, [](TZelmar &d) {
             EXPECT_EQ(d.OperationType(), 1);
             EXPECT_EQ(d.Summ1(), 50000);
         }},
        {5, fn::kDocCorrectionStrictForm, [](TZelmar &d) { EXPECT_EQ(d.Summ1(), 10000); }},
        {6, fn::kDocReregistration, [](TZelmar &d) {
             EXPECT_EQ(d.TaxType(), 3);
             EXPECT_EQ(d.WorkMode(), 0x21);
             EXPECT_EQ(d.WorkModeEx(), 5);
             EXPECT_EQ(d.RegistrationReasonCode(), 4);
             EXPECT_EQ(quint32(d.RegistrationReasonCodeEx()), 0x80000003u);
         }},
        {7, fn::kDocCloseShift, [](TZelmar &d) { EXPECT_EQ(d.SessionNumber(), 1); }},
        {8, fn::kDocCloseFiscalMode, [](TZelmar &d) {
             EXPECT_EQ(d.INN(), QStringLiteral("7712345671"));
             EXPECT_EQ(d.KKTRegistrationNumber(), QStringLiteral("0000000001053676"));
         }},
    };
    for (const Expect &e : expectations) {
        SCOPED_TRACE(e.number);
        // Outputs of an earlier document must not leak into the next.
        driver->SetSumm1(777);
        driver->SetINN(QStringLiteral("stale"));
        driver->SetDocumentNumber(e.number);
        ASSERT_EQ(driver->FNFindDocument(), 0);
        EXPECT_EQ(driver->DocumentType(), e.type);
        EXPECT_EQ(driver->DocumentNumber(), e.number);
        EXPECT_FALSE(driver->OFDTicketReceived());
        // Date is in TDateTime days, so any real moment is above 40000.
        EXPECT_GT(driver->Date(), 40000.0);
        EXPECT_EQ(driver->FiscalSignAsString(), QString::number(quint32(driver->FiscalSign())));
        e.check(*driver);
        // Summ1 must come back as 0 for types that carry no amount, even though 777 was set before
        // the lookup.
        if (e.type != fn::kDocReceipt && e.type != fn::kDocCorrectionReceipt && e.type != fn::kDocCorrectionStrictForm) {
            EXPECT_EQ(driver->Summ1(), 0);
        }
        // INN is cleared for every type except the registration, re-registration and fiscal-mode
        // close.
        if (e.type != fn::kDocRegistration && e.type != fn::kDocReregistration && e.type != fn::kDocCloseFiscalMode) {
            EXPECT_EQ(driver->INN(), QString());
        }
    }

    // The QR text exists for receipts only.
    driver->SetDocumentNumber(3);
    ASSERT_EQ(driver->FNReadFiscalBarcode(), 0);
    EXPECT_TRUE(driver->BarCode().startsWith(QStringLiteral("t="))) << driver->BarCode().toStdString();
    // The amount 1234500 shows as s=123.45.
    EXPECT_TRUE(driver->BarCode().contains(QStringLiteral("&s=123.45&fn=")));
    // The text ends with i=3 for the document number, then the fiscal sign taken from the text
    // itself, then n=2, which matches the receipt's operation type 2.
    EXPECT_TRUE(driver->BarCode().endsWith(QStringLiteral("&i=3&fp=") + driver->BarCode().section(QStringLiteral("&fp="), 1).section(QLatin1Char('&'), 0, 0) + QStringLiteral("&n=2")));
    driver->SetDocumentNumber(2);
    // Document 2 is a shift opening, so it has no QR text.
    EXPECT_EQ(driver->FNReadFiscalBarcode(), kNoData);
    driver->SetDocumentNumber(99);
    EXPECT_EQ(driver->FNFindDocument(), kNoData);
}

TEST_F(FiscalStorage, ClockBehindTheLastDocumentIsRefusedAndLeavesNoDocumentOpen)
{
    Register();
    // Moving the clock an hour back puts it before the registration's moment.
    MoveClock(-3600);
    EXPECT_EQ(driver->OpenSession(), 7);
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNCurrentDocument(), 0);
    EXPECT_EQ(driver->FNSessionState(), 0);
    // The refusal leaves no document numbered or open.
    EXPECT_EQ(driver->DocumentNumber(), 1);
    EXPECT_EQ(EcrMode(), emu::kModeShiftClosed);
    // Moving the clock an hour forward returns it to where it started, and the opening then
    // succeeds.
    MoveClock(3600);
    EXPECT_EQ(driver->OpenSession(), 0);
}

TEST_F(FiscalStorage, ShiftOlderThanADayShowsMode3)
{
    Register();
    OpenShift();
    EXPECT_EQ(EcrMode(), emu::kModeShiftOpen);
    // 25 hours is past the 24-hour limit on a shift.
    MoveClock(25 * 3600);
    EXPECT_EQ(EcrMode(), emu::kModeShiftOver24h);
    ASSERT_EQ(driver->PrintReportWithCleaning(), 0);
    EXPECT_EQ(EcrMode(), emu::kModeShiftClosed);
}

TEST_F(FiscalStorage, WarningFlagsFollowExpiryAndTheOfdQueue)
{
    Register();
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNWarningFlags(), 0);
    // After 31 days without an OFD confirmation, only the timeout flag is raised.
    MoveClock(31LL * 86400);
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNWarningFlags(), fn::kWarnOfdTimeout) << "the registration report waits for the OFD";
    engine->transact([&](emu::Store &s) {
        fn::confirmByOfd(s, 1);
        // With document 1 confirmed and the clock set to noon two days before expiry, the flags
        // switch to urgent replacement and resource ending.
        emu::setRegisterNow(s, QDateTime(fn::expiryDate(s).addDays(-2), QTime(12, 0)));
    });
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNWarningFlags(), fn::kWarnReplaceUrgently | fn::kWarnResourceEnding);
}

TEST_F(FiscalStorage, ResetReturnsADebugStorageToItsStateOutOfTheBox)
{
    Register();
    OpenShift();
    ASSERT_EQ(driver->FNGetSerial(), 0);
    const QString serial = driver->SerialNumber();
    driver->SetRequestType(0);
    // Request type 0 is refused with code 9 and leaves both documents in place.
    EXPECT_EQ(driver->FNResetState(), 9);
    EXPECT_EQ(LastDocument(), 2);

    driver->SetRequestType(fn::kResetToNew);
    ASSERT_EQ(driver->FNResetState(), 0);
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNLifeState(), fn::kLifeNew);
    EXPECT_EQ(driver->FNSessionState(), 0);
    EXPECT_EQ(driver->DocumentNumber(), 0);
    // The reset keeps the storage's serial.
    EXPECT_EQ(driver->SerialNumber(), serial);
    EXPECT_EQ(EcrMode(), emu::kModeShiftClosed);
    ASSERT_EQ(driver->FNGetVersion(), 0);
    EXPECT_EQ(driver->FNSoftType(), 0);
}

TEST_F(FiscalStorage, CountersSyncAlignsTheRegistersShiftNumber)
{
    Register();
    OpenShift();
    ASSERT_EQ(driver->PrintReportWithCleaning(), 0);
    // The register's own count of closed shifts is overwritten with 41. The sync then sets it back
    // to 1, the count the storage holds.
    engine->transact([](emu::Store &s) { s.setValue(emu::key::lastClosedSession, 41); });
    ASSERT_EQ(driver->FNCountersSync(), 0);
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->SessionNumber(), 1);
}

TEST_F(FiscalStorage, IdentityAndResourceQueriesAnswer)
{
    Register();
    ASSERT_EQ(driver->FNGetImplementation(), 0);
    EXPECT_FALSE(driver->FNImplementation().isEmpty());
    ASSERT_EQ(driver->FNGetOSUSupportStatus(), 0);
    EXPECT_EQ(driver->FNOSUSupportStatus(), 0);
    ASSERT_EQ(driver->FNGetFreeMemoryResource(), 0);
    // The document resource is kept to check the drop after the next document.
    const int documents = driver->FN5YearResource();
    EXPECT_GT(documents, 0);
    EXPECT_GT(driver->FN30DayResource(), 0);
    EXPECT_EQ(driver->FNMarkingFillPercentage(), 0);
    ASSERT_EQ(driver->FNGetDocumentSize(), 0);
    EXPECT_GT(driver->DocumentSize(), 0) << "the registration report waits for the OFD";

    OpenShift();
    ASSERT_EQ(driver->FNGetFreeMemoryResource(), 0);
    // The shift opening uses one document from the five-year resource.
    EXPECT_EQ(driver->FN5YearResource(), documents - 1);
    engine->transact([](emu::Store &s) { fn::confirmByOfd(s, 2); });
    ASSERT_EQ(driver->FNGetDocumentSize(), 0);
    // Once documents 1 and 2 are confirmed, nothing is waiting and the reported size is 0.
    EXPECT_EQ(driver->DocumentSize(), 0);
}

TEST_F(FiscalStorage, ResetEcrDropsAnOpenDocument)
{
    Register();
    ASSERT_EQ(driver->FNBeginOpenSession(), 0);
    // ResetECR cancels the begun opening report.
    ASSERT_EQ(driver->ResetECR(), 0);
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNCurrentDocument(), 0);
    EXPECT_EQ(EcrMode(), emu::kModeShiftClosed);
}

TEST_F(FiscalStorage, CashAndOperationRegistersHaveNamesAndShiftTotalsClearAtTheClose)
{
    // Each pair holds a reading method and its name property, called through member pointers.
    for (auto [method, name] : {std::pair{&TZelmar::GetCashReg, &TZelmar::NameCashReg},
                                {&TZelmar::GetOperationReg, &TZelmar::NameOperationReg}}) {
        QSet<QString> names;
        for (int n = 0; n < emu::kRegisterCount; ++n) {
            driver->SetRegisterNumber(n);
            ASSERT_EQ(((*driver).*method)(), 0) << n;
            const QString text = ((*driver).*name)();
            EXPECT_FALSE(text.isEmpty()) << n;
            // Each name fits in 44 characters.
            EXPECT_LE(text.size(), 44) << text.toStdString();
            names.insert(text);
        }
        EXPECT_EQ(names.size(), emu::kRegisterCount) << "every name differs";
        // 256 is past every register number and is refused.
        driver->SetRegisterNumber(256);
        EXPECT_EQ(((*driver).*method)(), emu::kResultBadParameters);
    }

    Register();
    OpenShift();
    engine->transact([](emu::Store &s) {
        // Cash registers 0 and 241 and operation register 72 are set directly in the store.
        emu::setRegisterValue(s, emu::RegisterKind::Cash, 0, 1500000);
        emu::setRegisterValue(s, emu::RegisterKind::Cash, 241, 990000);
        emu::setRegisterValue(s, emu::RegisterKind::Operation, 72, 3);
    });
    driver->SetRegisterNumber(0);
    ASSERT_EQ(driver->GetCashReg(), 0);
    EXPECT_EQ(driver->ContentsOfCashRegister(), 1500000);
    // The Z report clears cash register 0 and operation register 72, but not cash register 241.
    ASSERT_EQ(driver->PrintReportWithCleaning(), 0);
    ASSERT_EQ(driver->GetCashReg(), 0);
    EXPECT_EQ(driver->ContentsOfCashRegister(), 0);
    driver->SetRegisterNumber(241);
    ASSERT_EQ(driver->GetCashReg(), 0);
    EXPECT_EQ(driver->ContentsOfCashRegister(), 990000) << "cash in the drawer outlives the shift";
    driver->SetRegisterNumber(72);
    ASSERT_EQ(driver->GetOperationReg(), 0);
    EXPECT_EQ(driver->ContentsOfOperationRegister(), 0);
}

TEST_F(FiscalStorage, ErrorDescriptionsCoverEveryCode)
{
    // Every code from 0 to 255 has a non-empty description.
    for (int code = 0; code < 256; ++code) {
        driver->SetErrorCode(code);
        ASSERT_EQ(driver->ReadErrorDescription(), 0) << code;
        EXPECT_FALSE(driver->ErrorDescription().isEmpty());
    }
    driver->SetErrorCode(2);
    ASSERT_EQ(driver->ReadErrorDescription(), 0);
    EXPECT_EQ(driver->ErrorDescription(), QStringLiteral("ФН: Другое состояние ФН"));
    driver->SetErrorCode(256);
    // Codes start at 256 are refused.
    EXPECT_EQ(driver->ReadErrorDescription(), emu::kResultBadParameters);
}

TEST_F(FiscalStorage, StatePersistsInTheRegistersFile)
{
    Register();
    OpenShift();
    const QString file = stateFile;
    // Both the driver and the engine are released so that the reopened engine reads the file, not
    // the live state.
    driver.reset();
    engine.reset();
    auto reopened = emu::Engine::shared(file);
    ASSERT_TRUE(reopened->isOpen());
    auto d = makeDriver();
    ASSERT_EQ(d->FNGetStatus(), 0);
    EXPECT_EQ(d->FNSessionState(), 1);
    EXPECT_EQ(d->DocumentNumber(), 2);
}

TEST_F(FiscalStorage, KeyUpdateSubCommandAnswersWithTheKeysUpdated)
{
    // Sends the hex text as raw bytes through the driver and returns the exchange's code. The
    // reply replaces TransferBytes.
    const auto send = [&](const char *hex) {
        driver->SetBinaryConversion(1);
        driver->SetTransferBytes(QString::fromLatin1(hex));
        return driver->ExchangeBytes();
    };
    // The sub-command with its four zero parameter bytes.
    ASSERT_EQ(send("FE E1 00 00 00 00"), 0);
    EXPECT_EQ(driver->TransferBytes(), QStringLiteral("00")) << "nothing was due";

    // With an update status of 1 pending, the answer is 02.
    engine->transact([](emu::Store &s) { s.setValue(QStringLiteral("keys.updateStatus"), 1); });
    ASSERT_EQ(send("FE E1 00 00 00 00"), 0);
    EXPECT_EQ(driver->TransferBytes(), QStringLiteral("02"));
    ASSERT_EQ(driver->GetShortECRStatus(), 0);
    EXPECT_EQ(driver->UpdateKeysResultCode(), 0);
    // The update status reported in the short status is 2 << 2 = 8.
    EXPECT_EQ(driver->UpdateKeysStatus(), 2 << 2);

    // With the key server unreachable, the answer is FF and the result code is 255.
    engine->transact([](emu::Store &s) { s.setValue(QStringLiteral("keys.serverReachable"), false); });
    ASSERT_EQ(send("FE E1 00 00 00 00"), 0);
    EXPECT_EQ(driver->TransferBytes(), QStringLiteral("FF"));
    ASSERT_EQ(driver->GetShortECRStatus(), 0);
    EXPECT_EQ(driver->UpdateKeysResultCode(), 255);

    EXPECT_EQ(send("FE E1 00"), emu::kResultBadParameters) << "the sub-command has four parameter bytes";
}

namespace {

// A state file of its own and the default model's profile, for tests that set both up by hand.
struct OwnStore {
    // Members are initialised in declaration order, so the directory exists before store opens a
    // file inside it.
    QTemporaryDir dir;
    QString error;
    std::unique_ptr<emu::Store> store = emu::Store::open(dir.path() + QStringLiteral("/s.sqlite"), &error);
    emu::Profile profile;
    // When the store did not open, the profile load is skipped and this is false.
    bool profileLoaded = store && emu::Profile::load(emu::Profile::defaultName(), &profile, &error);
};

} // namespace

TEST(FiscalStorageProfile, AProfileCanStartTheRegisterRegistered)
{
    OwnStore own;
    ASSERT_TRUE(own.profileLoaded) << own.error.toStdString();
    auto &store = own.store;
    emu::Profile &profile = own.profile;
    // These identity settings make the start-up register the storage under the given serial.
    profile.identity.insert(QStringLiteral("fnRegistered"), true);
    profile.identity.insert(QStringLiteral("fnSerial"), QStringLiteral("9999078900054321"));

    ASSERT_TRUE(store->begin());
    // The schema is created before the state is initialised, in one committed transaction.
    emu::ensureRegisterSchema(*store);
    emu::initialiseRegisterState(*store, profile);
    ASSERT_TRUE(store->commit());

    // A second transaction reads back what the start-up committed.
    ASSERT_TRUE(store->begin());
    EXPECT_EQ(fn::lifeState(*store), fn::kLifeFiscal);
    EXPECT_EQ(fn::serialNumber(*store), QStringLiteral("9999078900054321"));
    const auto doc = fn::document(*store, 1);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->type, fn::kDocRegistration);
    // Table 18, row 1, field 4 holds the storage serial.
    EXPECT_EQ(emu::readCell(*store, profile, 18, 1, 4).toString(), QStringLiteral("9999078900054321"));
    store->rollback();
}

TEST(FiscalStorageArchive, TheArchiveIsFullWhenItHoldsAsManyDocumentsAsItsCapacity)
{
    OwnStore own;
    ASSERT_TRUE(own.profileLoaded) << own.error.toStdString();
    auto &store = own.store;
    emu::Profile &profile = own.profile;
    // The profile limits the archive to 3 documents.
    profile.identity.insert(QStringLiteral("fnDocumentCapacity"), 3);
    ASSERT_TRUE(store->begin());
    // Only the storage's tables are created, so each case fills fn_documents by hand.
    fn::ensureSchema(*store);
    ASSERT_TRUE(store->commit());

    // Numbers with gaps (an archive copied in part) span more than the documents they count.
    const struct {
        std::vector<int> numbers;
        bool full;
    } cases[] = {{{}, false}, {{1, 2}, false}, {{1, 2, 3}, true}, {{1, 5}, false}, {{2, 9, 40}, true}, {{1, 2, 3, 4}, true}};
    for (const auto &c : cases) {
        ASSERT_TRUE(store->begin());
        // Each case starts from an empty table and is rolled back at the end.
        store->execute("DELETE FROM fn_documents");
        // Each row gets type 3, a fixed moment, and a fiscal sign equal to its number.
        for (int n : c.numbers)
            store->statement("INSERT INTO fn_documents(number, type, moment, fiscal_sign) VALUES(?, 3, 45000, ?)")
                .bind(1, n)
                .bind(2, n)
                .exec();
        // Fullness depends on the count, not the span: {1, 5} spans 5 numbers but holds 2
        // documents and is not full, while {2, 9, 40} holds 3 and is full.
        EXPECT_EQ(fn::archiveFull(*store, profile), c.full) << c.numbers.size() << " documents";
        // The free count is 3 minus the count, never below 0, so four documents give 0.
        EXPECT_EQ(fn::freeDocuments(*store, profile), std::max<qint64>(0, 3 - qint64(c.numbers.size())));
        store->rollback();
    }
}
