// Fiscal documents as the storage keeps them: every kind built by the one builder, read back
// through the driver as TLV, decoded to its tags, numbered and signed; registration and
// re-registration with the storage's rules on the order of things.
#include "common/BinUtils.h"
#include "common/FiscalTlv.h"
#include "common/RNMUtil.h"
#include "emulator/engine/FiscalDocumentBuilder.h"
#include "emulator/engine/FiscalDocuments.h"
#include "emulator/engine/FiscalSign.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/FiscalTotals.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/engine/Tables.h"
#include "emulator/store/Store.h"
#include "tests/emulator/FiscalStorageFixture.h"

#include <QSet>
#include <functional>

namespace fn = emu::fn;

namespace {

using namespace fiscal_test;

// Adds to the shared fixture the steps these tests repeat: filling the tables, registering,
// reading a document back through the driver as TLV, and checking its sign. Its helpers report
// failures through EXPECT rather than ASSERT, so a bad read is recorded and the test goes on.
class FiscalDocuments : public StorageFixture {
public:
    // The register's data of the user, the OFD and the format, as the wizard writes them.
    void PrepareTables(int ffd)
    {
        // Table 17 field 17 takes the format code. Tests pass kFfd12 or kFfd105 here before
        // registering, and the format decides tags such as 1209, which reads back as 4 with
        // kFfd12.
        WriteCell(17, 17, ffd);
        WriteCell(18, 7, QString::fromUtf8("ООО \"Ромашка\""));
        WriteCell(18, 9, QString::fromUtf8("г. Тверь, ул. Луговая, 3"));
        WriteCell(18, 12, QStringLiteral("7704211201"));
        WriteCell(18, 10, QString::fromUtf8("ОФД-Тест"));
        // This byte in 18.21 comes back as WorkModeEx and as the high byte of tag 1290 in the
        // registration report.
        WriteCell(18, 21, 0x12);
    }

    // Runs a first registration with RNM ordinal "1", tax 0x21 and work mode 0x05, and returns the
    // first nonzero code. Report type 0 is the only type a new storage accepts, so a failing begin
    // stops before the build.
    int Register()
    {
        SetRegistrationInputs(QStringLiteral("1"), 0x21, 0x05);
        driver->SetReportTypeInt(0);
        if (int rc = driver->FNBeginRegistrationReport())
            return rc;
        return driver->FNBuildRegistrationReport();
    }

    // The document as the storage returns it: the request, then one tag per read until code 8.
    QByteArray ReadTlv(int number, int *type = nullptr)
    {
        // The number chooses the document that the request opens for reading. Each later
        // FNReadFiscalDocumentTLV call hands out one tag of that document.
        driver->SetDocumentNumber(number);
        // EXPECT is used here because gtest's ASSERT cannot return from a function that returns a
        // value. After a failed request the loop still runs until kNoData or the cap.
        EXPECT_EQ(driver->FNRequestFiscalDocumentTLV(), 0) << number;
        if (type)
            *type = driver->DocumentType();
        const int length = driver->DataLength();
        QByteArray all;
        // The cap of 1000 reads keeps a reader that never answers kNoData from hanging the test.
        // It then fails on the length check instead.
        for (int reads = 0; reads < 1000; ++reads) {
            const int rc = driver->FNReadFiscalDocumentTLV();
            // kNoData (8) means the document has been read to its end, so it ends the loop rather
            // than failing it.
            if (rc == kNoData)
                break;
            EXPECT_EQ(rc, 0);
            // TLVData gives the tag's bytes as a string, and StringToBytes turns them back into
            // bytes before they are appended.
            all += StringToBytes(driver->TLVData());
        }
        EXPECT_EQ(all.size(), length) << number;
        return all;
    }

    // True when the document's sign (its last tag) is the storage's MAC of the rest.
    bool SignatureHolds(const QByteArray &tlv, const QString &fnSerial)
    {
        // The check is false when the bytes do not parse, when there are no tags, or when the last
        // tag is not the fiscal sign.
        const auto nodes = TlvReader::parse(tlv);
        if (!nodes || nodes->isEmpty() || nodes->last().tag != fn::tag::fiscalSign)
            return false;
        // The signed body is everything before the sign's tag: its 4-byte header plus its value.
        // With a 6-byte value, like those uniqueSignature returns, the last 10 bytes are cut off.
        const QByteArray body = tlv.left(tlv.size() - 4 - nodes->last().value.size());
        // The check is keyed by the storage serial. The tampering test shows that another serial's
        // key fails on the same bytes.
        return fn::verifySignature(fnSerial, body, nodes->last().value);
    }

    // FNGetStatus refreshes DocumentNumber to the storage's last document. Tests use this to prove
    // that a refused call stored nothing.
    int LastDocument()
    {
        EXPECT_EQ(driver->FNGetStatus(), 0);
        return driver->DocumentNumber();
    }

    // Runs f inside one store transaction and hands out what it returned. T must be
    // default-constructible, because the value exists before the transaction runs.
    template <class T> T WithStore(const std::function<T(emu::Store &)> &f)
    {
        T value{};
        engine->transact([&](emu::Store &s) { value = f(s); });
        return value;
    }
};

TEST_F(FiscalDocuments, RegistrationAndReregistrationReadBackAsTheirTags)
{
    PrepareTables(fn::kFfd12);
    ASSERT_EQ(Register(), 0);
    // The registration is the storage's first document, so it gets number 1.
    EXPECT_EQ(driver->DocumentNumber(), 1);
    // This sign, kept from the build's answer, is later compared with tag 1077 and with the
    // fiscalization result read by number.
    const quint32 firstSign = quint32(driver->FiscalSign());

    int type = 0;
    const QByteArray reg = ReadTlv(1, &type);
    EXPECT_EQ(type, fn::kDocRegistration);
    const QList<TlvNode> r = Parse(reg);
    EXPECT_EQ(Number(r, 1040), 1);
    // Number gives -1 for an absent tag, so this checks only that tag 1012 is present, not its
    // value.
    EXPECT_NE(Number(r, 1012), -1);
    EXPECT_EQ(Text(r, 1018), kInn + QStringLiteral("  ")) << "INN of 10 digits padded to 12";
    // Trimmed, because the stored RNM text may carry padding around the number that MakeRNM does
    // not produce.
    EXPECT_EQ(Text(r, 1037).trimmed(), MakeRNM(QStringLiteral("1"), kInn, registerSerial));
    EXPECT_EQ(Text(r, 1017).trimmed(), QStringLiteral("7704211201"));
    EXPECT_EQ(Text(r, 1048), QString::fromUtf8("ООО \"Ромашка\""));
    EXPECT_EQ(Text(r, 1046), QString::fromUtf8("ОФД-Тест"));
    EXPECT_EQ(Text(r, 1013), registerSerial);
    EXPECT_EQ(Text(r, 1041), FnSerial());
    EXPECT_EQ(Number(r, 1062), 0x21);
    EXPECT_EQ(Number(r, 1056), 1) << "work mode bit 0: encryption";
    EXPECT_EQ(Number(r, 1001), 1) << "work mode bit 2: automatic";
    // With bit 1 of work mode 0x05 clear, the tag is left out entirely, so Number answers -1
    // rather than 0.
    EXPECT_EQ(Number(r, 1002), -1) << "work mode bit 1 is clear";
    EXPECT_EQ(Number(r, 1193), 1) << "additional mode bit 1 from the table: gambling";
    // Tag 1290 combines both modes: 0x12 from table 18.21 in the high byte and work mode 0x05 in
    // the low byte, giving 0x1205.
    EXPECT_EQ(Number(r, 1290), 0x1205);
    EXPECT_EQ(Number(r, 1209), 4);
    EXPECT_EQ(Number(r, 1101), -1) << "no reason in a registration";
    // The sign is always the document's last tag, which is what SignatureHolds relies on.
    EXPECT_EQ(r.last().tag, 1077);
    EXPECT_EQ(fn::fiscalSignOf(r.last().value), firstSign);
    EXPECT_TRUE(SignatureHolds(reg, FnSerial()));

    // The registration data is in the register's fiscal storage table.
    EXPECT_EQ(Cell(18, 2), kInn);
    // The tax system is written to the table in decimal (0x21 is "33") and the work mode as "5".
    EXPECT_EQ(Cell(18, 3), MakeRNM(QStringLiteral("1"), kInn, registerSerial));
    EXPECT_EQ(Cell(18, 4), FnSerial());
    EXPECT_EQ(Cell(18, 5), QStringLiteral("33"));
    EXPECT_EQ(Cell(18, 6), QStringLiteral("5"));

    // A re-registration without a new storage: reason code and the reasons of the table.
    WriteCell(18, 22, qint64(qint32(0x80000004u)));
    // A new RNM ordinal "2" with tax 0x01 and work mode 0 makes the re-registration's data differ
    // from the first registration's.
    SetRegistrationInputs(QStringLiteral("2"), 0x01, 0x00);
    driver->SetRegistrationReasonCode(3);
    // Report type 2 is a re-registration. It is accepted only after a registration, as the next
    // test shows.
    driver->SetReportTypeInt(2);
    ASSERT_EQ(driver->FNBeginRegistrationReport(), 0);
    ASSERT_EQ(driver->FNGetStatus(), 0);
    // Between begin and build the status reports an open re-registration document.
    EXPECT_EQ(driver->FNCurrentDocument(), fn::kOpenReregistration);
    ASSERT_EQ(driver->FNBuildReregistrationReport(), 0);
    EXPECT_EQ(driver->DocumentNumber(), 2);

    const QByteArray rereg = ReadTlv(2, &type);
    EXPECT_EQ(type, fn::kDocReregistration);
    const QList<TlvNode> rr = Parse(rereg);
    EXPECT_EQ(Number(rr, 1101), 3);
    EXPECT_EQ(Number(rr, 1205), qint64(0x80000004u));
    EXPECT_EQ(Text(rr, 1037).trimmed(), MakeRNM(QStringLiteral("2"), kInn, registerSerial));
    EXPECT_EQ(Number(rr, 1062), 1);
    EXPECT_TRUE(SignatureHolds(rereg, FnSerial()));

    // The storage reports both, by number; the last one as the result of the registration.
    ASSERT_EQ(driver->FNGetFiscalizationResult(), 0);
    EXPECT_EQ(driver->DocumentNumber(), 2);
    EXPECT_EQ(driver->RegistrationReasonCode(), 3);
    EXPECT_EQ(quint32(driver->RegistrationReasonCodeEx()), 0x80000004u);
    EXPECT_EQ(driver->INNOFD(), QStringLiteral("7704211201"));
    EXPECT_EQ(driver->WorkModeEx(), 0x12);
    // Registration number 1 selects the first report, with its own tax system, work mode and the
    // sign kept earlier.
    driver->SetRegistrationNumber(1);
    ASSERT_EQ(driver->FNGetFiscalizationResultByNumber(), 0);
    EXPECT_EQ(driver->DocumentNumber(), 1);
    EXPECT_EQ(driver->TaxType(), 0x21);
    EXPECT_EQ(driver->WorkMode(), 5);
    EXPECT_EQ(quint32(driver->FiscalSign()), firstSign);
    // Only two registrations exist, so number 3 has no data.
    driver->SetRegistrationNumber(3);
    EXPECT_EQ(driver->FNGetFiscalizationResultByNumber(), kNoData);

    driver->SetRegistrationNumber(2);
    driver->SetTagNumber(1101);
    ASSERT_EQ(driver->FNRequestRegistrationTLV(), 0);
    // The tag comes back whole, header and value, and carries reason 3 set above.
    EXPECT_EQ(BytesToHex(StringToBytes(driver->TLVData())), QStringLiteral("4D 04 01 00 03"));
    driver->SetTagNumber(1036);
    // The re-registration holds no tag 1036, so the request answers kNoData.
    EXPECT_EQ(driver->FNRequestRegistrationTLV(), kNoData);

    // FNGetExpirationTime reports how many registrations the storage has made.
    ASSERT_EQ(driver->FNGetExpirationTime(), 0);
    EXPECT_EQ(driver->RegistrationNumber(), 2);
}

TEST_F(FiscalDocuments, RegistrationCallsOutOfOrderGetTheStoragesCodes)
{
    PrepareTables(fn::kFfd105);
    // On a new storage.
    driver->SetReportTypeInt(2);
    // On a new storage only report type 0 is accepted. Type 3 is not a known type at all and gets
    // kBadParameters instead.
    EXPECT_EQ(driver->FNBeginRegistrationReport(), kWrongLifePhase) << "re-registration before the first";
    driver->SetReportTypeInt(1);
    EXPECT_EQ(driver->FNBeginRegistrationReport(), kWrongLifePhase) << "a new storage in a register never registered";
    SetRegistrationInputs(QStringLiteral("1"), 1, 0);
    // The one-step re-registration build is refused for the same life-phase reason.
    EXPECT_EQ(driver->FNBuildReregistrationReport(), kWrongLifePhase);
    driver->SetReportTypeInt(3);
    EXPECT_EQ(driver->FNBeginRegistrationReport(), kBadParameters);

    // Each case starts from valid inputs and spoils exactly one of them, so the refusal is caused
    // by that one input.
    struct BadInput {
        const char *what;
        std::function<void(TZelmar &)> spoil;
    };
    const BadInput inputs[] = {
        {"INN of 11 digits", [](TZelmar &d) { d.SetINN(QStringLiteral("77123456710")); }},
        {"INN with a letter", [](TZelmar &d) { d.SetINN(QStringLiteral("77123456A1")); }},
        {"empty RNM", [](TZelmar &d) { d.SetKKTRegistrationNumber(QString()); }},
        {"RNM with a letter", [](TZelmar &d) { d.SetKKTRegistrationNumber(QStringLiteral("00000000010A6129")); }},
        {"no tax system", [](TZelmar &d) { d.SetTaxType(0); }},
        {"tax system bit 6", [](TZelmar &d) { d.SetTaxType(0x41); }},
    };
    // The inputs are checked only at build, so begin succeeds and build refuses. Each case cancels
    // the open report so the next begin finds no open document.
    for (const BadInput &bad : inputs) {
        SetRegistrationInputs(QStringLiteral("1"), 1, 0);
        bad.spoil(*driver);
        driver->SetReportTypeInt(0);
        ASSERT_EQ(driver->FNBeginRegistrationReport(), 0) << bad.what;
        EXPECT_EQ(driver->FNBuildRegistrationReport(), kBadParameters) << bad.what;
        ASSERT_EQ(driver->FNGetStatus(), 0);
        EXPECT_EQ(driver->FNCurrentDocument(), fn::kOpenRegistration) << bad.what << ": the begun report stays open";
        // No document was stored, so the status's last number is still 0.
        EXPECT_EQ(driver->DocumentNumber(), 0) << bad.what;
        ASSERT_EQ(driver->FNCancelDocument(), 0);
    }

    // Refused attempts leave the storage new, and a correct registration still succeeds
    // afterwards.
    ASSERT_EQ(Register(), 0);
    driver->SetReportTypeInt(0);
    EXPECT_EQ(driver->FNBeginRegistrationReport(), kWrongLifePhase) << "a second registration without a new storage";
    EXPECT_EQ(driver->FNBuildRegistrationReport(), kWrongLifePhase);
    driver->SetReportTypeInt(1);
    EXPECT_EQ(driver->FNBeginRegistrationReport(), kWrongLifePhase) << "the storage is not new";

    SetRegistrationInputs(QStringLiteral("1"), 1, 0);
    driver->SetRegistrationReasonCode(1);
    EXPECT_EQ(driver->FNBuildReregistrationReport(), kBadParameters) << "reason 'storage replaced' with the same storage";

    // Beginning the shift's opening report leaves a document open, which blocks beginning a
    // registration.
    ASSERT_EQ(driver->FNBeginOpenSession(), 0);
    driver->SetReportTypeInt(2);
    EXPECT_EQ(driver->FNBeginRegistrationReport(), kOtherState) << "another document is open";
    ASSERT_EQ(driver->OpenSession(), 0);
    EXPECT_EQ(driver->FNBeginRegistrationReport(), kOtherState) << "the shift is open";
    // Closes the shift, because re-registration needs it closed.
    ASSERT_EQ(driver->PrintReportWithCleaning(), 0);

    driver->SetRegistrationReasonCode(4);
    // Reuses the inputs set at 223, with reason 4 instead of the refused reason 1.
    ASSERT_EQ(driver->FNBuildReregistrationReport(), 0) << "in one command, without a begin";
    const int last = LastDocument();
    // Closing the fiscal mode takes a begin followed by the close itself.
    ASSERT_EQ(driver->FNBeginCloseFiscalMode(), 0);
    ASSERT_EQ(driver->FNCloseFiscalMode(), 0);
    EXPECT_EQ(driver->FNBeginRegistrationReport(), kOtherState) << "the fiscal mode is closed";
    EXPECT_EQ(driver->FNBuildReregistrationReport(), kOtherState);
    EXPECT_EQ(LastDocument(), last + 1) << "only the closing report was added";
}

TEST_F(FiscalDocuments, RegistrationsRunOutAfterTheStoragesLimit)
{
    PrepareTables(fn::kFfd105);
    ASSERT_EQ(Register(), 0);
    driver->SetRegistrationReasonCode(3);
    // The registration plus re-registrations numbered 2 to 30 make 30 registrations. No shift is
    // opened, so they are documents 1 to 30.
    for (int i = 2; i <= 30; ++i)
        ASSERT_EQ(driver->FNBuildReregistrationReport(), 0) << i;
    ASSERT_EQ(driver->FNGetExpirationTime(), 0);
    EXPECT_EQ(driver->FreeRegistration(), 0);
    // The 31st is refused, and LastDocument shows that nothing was stored.
    EXPECT_EQ(driver->FNBuildReregistrationReport(), kResourceExhausted);
    EXPECT_EQ(LastDocument(), 30);
}

TEST_F(FiscalDocuments, EveryKindIsNumberedSignedUniquelyAndReadsBackAsValidTlv)
{
    PrepareTables(fn::kFfd12);
    ASSERT_EQ(Register(), 0);
    ASSERT_EQ(driver->OpenSession(), 0);
    // Receipts of each kind are built straight through the engine inside a transaction. They have
    // no positions and 100.00 in cash, given in driver units.
    for (int docType : {fn::kDocReceipt, fn::kDocCorrectionReceipt, fn::kDocStrictForm, fn::kDocCorrectionStrictForm}) {
        fn::Receipt receipt;
        receipt.docType = docType;
        receipt.operationType = 1;
        receipt.total = 10000;
        receipt.cash = 10000;
        int rc = -1;
        engine->transact([&](emu::Store &s) { rc = fn::buildReceipt(s, engine->profile(), receipt, nullptr); });
        ASSERT_EQ(rc, 0) << docType;
    }
    // The calculation report and the shift close follow the four receipts, which gives document
    // numbers 7 and 8.
    ASSERT_EQ(driver->FNBuildCalculationStateReport(), 0);
    ASSERT_EQ(driver->PrintReportWithCleaning(), 0);
    driver->SetRegistrationReasonCode(4);
    SetRegistrationInputs(QStringLiteral("1"), 1, 0);
    ASSERT_EQ(driver->FNBuildReregistrationReport(), 0);
    ASSERT_EQ(driver->FNBeginCloseFiscalMode(), 0);
    ASSERT_EQ(driver->FNCloseFiscalMode(), 0);

    const int expectedTypes[] = {fn::kDocRegistration,    fn::kDocOpenShift,   fn::kDocReceipt,
                                 fn::kDocCorrectionReceipt, fn::kDocStrictForm, fn::kDocCorrectionStrictForm,
                                 fn::kDocCalculationReport, fn::kDocCloseShift, fn::kDocReregistration,
                                 fn::kDocCloseFiscalMode};
    // Ten documents were made in a fixed order, so numbers 1 to 10 map onto expectedTypes by
    // index.
    ASSERT_EQ(LastDocument(), int(std::size(expectedTypes)));
    const QString fnSerial = FnSerial();
    QSet<quint32> signs;
    for (int number = 1; number <= int(std::size(expectedTypes)); ++number) {
        int type = 0;
        const QByteArray tlv = ReadTlv(number, &type);
        EXPECT_EQ(type, expectedTypes[number - 1]) << number;
        const QList<TlvNode> nodes = Parse(tlv);
        EXPECT_EQ(Number(nodes, 1040), number);
        EXPECT_EQ(Text(nodes, 1041), fnSerial) << number;
        EXPECT_TRUE(SignatureHolds(tlv, fnSerial)) << number;
        driver->SetDocumentNumber(number);
        // FNFindDocument must agree with the TLV on the type and on the sign inside tag 1077.
        ASSERT_EQ(driver->FNFindDocument(), 0);
        EXPECT_EQ(driver->DocumentType(), type);
        const quint32 sign = quint32(driver->FiscalSign());
        EXPECT_EQ(fn::fiscalSignOf(nodes.last().value), sign) << number;
        signs.insert(sign);
        // The document goes to the OFD as the composite numbered by its type.
        const auto doc = WithStore<std::optional<fn::Document>>([&](emu::Store &s) { return fn::document(s, quint32(number)); });
        ASSERT_TRUE(doc);
        // The message for the OFD is the whole document wrapped as one composite tag whose number
        // is the document's type.
        EXPECT_EQ(fn::documentMessage(*doc), TlvWriter().addBytes(type, tlv).data());
    }
    EXPECT_EQ(signs.size(), int(std::size(expectedTypes))) << "every fiscal sign differs";
}

TEST_F(FiscalDocuments, AChangedDocumentNoLongerMatchesItsSign)
{
    PrepareTables(fn::kFfd105);
    ASSERT_EQ(Register(), 0);
    QByteArray tlv = ReadTlv(1);
    ASSERT_TRUE(SignatureHolds(tlv, FnSerial()));
    // The INN's digits appear as Latin-1 text inside tag 1018. Changing its first '7' to '8'
    // alters one byte of the signed body.
    const qsizetype at = tlv.indexOf(kInn.toLatin1());
    ASSERT_GE(at, 0);
    tlv[at] = '8';
    EXPECT_FALSE(SignatureHolds(tlv, FnSerial()));
    EXPECT_FALSE(SignatureHolds(ReadTlv(1), QStringLiteral("9999078900099999"))) << "another storage's key";
}

TEST_F(FiscalDocuments, SignsStayUniqueWhenTheMacRepeatsAnEarlierOne)
{
    const QString serial = QStringLiteral("9999078900012345");
    const QByteArray body = TlvWriter().addUInt32(1040, 5).data();
    QSet<quint32> taken;
    QList<QByteArray> given;
    for (int i = 0; i < 3; ++i) {
        // The callback tells uniqueSignature which 32-bit signs are already taken. Each call has
        // to produce a sign outside that set that still verifies for the same body.
        const QByteArray s = fn::uniqueSignature(serial, body, [&](quint32 sign) { return taken.contains(sign); });
        ASSERT_EQ(s.size(), 6);
        EXPECT_FALSE(taken.contains(fn::fiscalSignOf(s))) << i;
        EXPECT_TRUE(fn::verifySignature(serial, body, s)) << i;
        taken.insert(fn::fiscalSignOf(s));
        given << s;
    }
    EXPECT_EQ(taken.size(), 3);
    // With nothing taken, the first result equals attempt 0 of signatureBytes.
    EXPECT_EQ(given.first(), fn::signatureBytes(serial, body, 0)) << "the first attempt when nothing collides";
    // When every sign counts as taken, the answer is empty rather than a repeated sign.
    EXPECT_TRUE(fn::uniqueSignature(serial, body, [](quint32) { return true; }).isEmpty());
}

TEST_F(FiscalDocuments, AReceiptCarriesPositionsPaymentsAndTheDriversTagsInTheirPlaces)
{
    PrepareTables(fn::kFfd12);
    ASSERT_EQ(Register(), 0);
    ASSERT_EQ(driver->OpenSession(), 0);
    int rc = -1;
    // Opens the receipt first, because tags can only be sent to an open document.
    engine->transact([&](emu::Store &s) { rc = fn::beginReceipt(s, fn::kDocReceipt); });
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNCurrentDocument(), fn::kOpenReceipt);

    // The receipt engine counts its positions; tags sent for a position bind to the current one.
    const auto sendTag = [&](int position, int tag, const QString &text, bool toPosition) {
        // Sets the store's position counter directly, so a tag sent for a position binds to the
        // position with that number when the receipt is built.
        engine->transact([&](emu::Store &s) { s.setValue(QStringLiteral("receipt.operationCount"), position); });
        driver->SetTagNumber(tag);
        driver->SetTagType(7);
        driver->SetTagValueStr(text);
        ASSERT_EQ(toPosition ? driver->FNSendTagOperation() : driver->FNSendTag(), 0);
    };
    sendTag(1, 1197, QStringLiteral("kg"), true);
    sendTag(2, 1008, QStringLiteral("buyer@example.ru"), false);
    sendTag(7, 1192, QStringLiteral("lost"), true); // no position 7: kept with the document

    fn::Receipt receipt;
    receipt.operationType = 2;
    receipt.taxSystem = 1;
    fn::ReceiptPosition tea;
    tea.name = QString::fromUtf8("Чай");
    // Driver amounts are 100 times the stored ones: 2 250 000 for 1.5 at 1 500 000 becomes 22 500
    // in tag 1043.
    tea.price = 1500000;
    tea.quantity = 1.5;
    tea.amount = 2250000;
    tea.vatRate = 1;
    tea.vat = 375000;
    tea.paymentMethod = 4;
    tea.paymentObject = 1;
    fn::ReceiptPosition cup;
    cup.name = QStringLiteral("Cup");
    cup.price = 500000;
    cup.amount = 500000;
    receipt.positions = {tea, cup};
    // The total is 2 250 000 plus 500 000. Cash 750 000 plus cashless 2 000 000 pays it exactly.
    receipt.total = 2750000;
    receipt.cash = 750000;
    receipt.cashless = 2000000;
    // VAT slot 0 comes out as tag 1102 and slot 3 as tag 1105, each divided by 100.
    receipt.vat[0] = 375000;
    receipt.vat[3] = 500000;
    fn::Document doc;
    engine->transact([&](emu::Store &s) { rc = fn::buildReceipt(s, engine->profile(), receipt, &doc); });
    ASSERT_EQ(rc, 0);
    // The registration is 1 and the shift's opening report is 2, so the receipt is 3.
    EXPECT_EQ(doc.number, 3u);

    const QList<TlvNode> nodes = Parse(ReadTlv(3));
    EXPECT_EQ(Number(nodes, 1042), 1) << "first receipt of the shift";
    EXPECT_EQ(Number(nodes, 1038), 1);
    EXPECT_EQ(Number(nodes, 1054), 2);
    EXPECT_EQ(Number(nodes, 1055), 1);
    EXPECT_EQ(Number(nodes, 1020), 27500);
    EXPECT_EQ(Number(nodes, 1031), 7500);
    EXPECT_EQ(Number(nodes, 1081), 20000);
    EXPECT_EQ(Number(nodes, 1102), 3750);
    EXPECT_EQ(Number(nodes, 1105), 5000);
    EXPECT_EQ(Number(nodes, 1103), -1) << "VAT codes without an amount are left out";
    EXPECT_EQ(Text(nodes, 1008), QStringLiteral("buyer@example.ru"));
    EXPECT_EQ(Text(nodes, 1192), QStringLiteral("lost"));
    // Collects the position composites in receipt order: tea first, then cup.
    QList<const TlvNode *> positions;
    for (const TlvNode &n : nodes)
        if (n.tag == 1059)
            positions << &n;
    ASSERT_EQ(positions.size(), 2);
    const auto inner = [](const TlvNode *p, int tag) { return p->find(tag); };
    EXPECT_EQ(TlvReader::toString(inner(positions[0], 1030)->value), QString::fromUtf8("Чай"));
    // The quantity is stored in FVLN form, and its text reads "1.5".
    EXPECT_EQ(TlvReader::fvlnText(inner(positions[0], 1023)->value), QStringLiteral("1.5"));
    EXPECT_EQ(TlvReader::toUInt(inner(positions[0], 1043)->value), 22500u);
    EXPECT_EQ(TlvReader::toUInt(inner(positions[0], 1200)->value), 3750u);
    ASSERT_NE(inner(positions[0], 1197), nullptr) << "the position's tag from the driver";
    EXPECT_EQ(TlvReader::toString(inner(positions[0], 1197)->value), QStringLiteral("kg"));
    EXPECT_EQ(inner(positions[1], 1197), nullptr);
    EXPECT_EQ(inner(positions[1], 1199), nullptr) << "a position without a VAT code leaves it out";

    driver->SetDocumentNumber(3);
    ASSERT_EQ(driver->FNFindDocument(), 0);
    EXPECT_EQ(driver->OperationType(), 2);
    // FNFindDocument reports the sum in driver units, not the stored 27 500.
    EXPECT_EQ(driver->Summ1(), 2750000);
    ASSERT_EQ(driver->FNGetCurrentSessionParams(), 0);
    EXPECT_EQ(driver->ReceiptNumber(), 1);

    // The totals of the shift and of the storage count it; the shift's go into the closing report.
    const fn::Totals storage = WithStore<fn::Totals>([](emu::Store &s) { return fn::totals(s, fn::TotalsScope::Storage, false, 2); });
    EXPECT_EQ(storage.count, 1);
    EXPECT_EQ(storage.values[0], 2750000);
    EXPECT_EQ(storage.values[1], 750000);
    EXPECT_EQ(storage.values[2], 2000000);
    EXPECT_EQ(storage.values[6], 375000);
    EXPECT_EQ(storage.values[11], 500000);
    // Closing the shift writes document 4, whose totals composite 1194 carries the shift's figures
    // in stored units.
    ASSERT_EQ(driver->PrintReportWithCleaning(), 0);
    const QList<TlvNode> closing = Parse(ReadTlv(4));
    EXPECT_EQ(Number(closing, 1118), 1);
    EXPECT_EQ(Number(closing, 1111), 3) << "opening report, receipt, closing report";
    const TlvNode *shiftTotals = Top(closing, 1194);
    ASSERT_NE(shiftTotals, nullptr);
    EXPECT_EQ(TlvReader::toUInt(shiftTotals->find(1134)->value), 1u);
    const TlvNode *incomeReturn = shiftTotals->find(1130);
    ASSERT_NE(incomeReturn, nullptr);
    EXPECT_EQ(TlvReader::toUInt(incomeReturn->find(1201)->value), 27500u);
    EXPECT_EQ(TlvReader::toUInt(incomeReturn->find(1136)->value), 7500u);
    // Closing resets the shift-scope counters, while the storage-scope count stays at 1.
    EXPECT_EQ(WithStore<fn::Totals>([](emu::Store &s) { return fn::totals(s, fn::TotalsScope::Shift, false, 2); }).count, 0)
        << "the shift's counters start again";
    EXPECT_EQ(WithStore<fn::Totals>([](emu::Store &s) { return fn::totals(s, fn::TotalsScope::Storage, false, 2); }).count, 1);
}

TEST_F(FiscalDocuments, AReceiptNeedsTheFiscalModeAndAnOpenShift)
{
    fn::Receipt receipt;
    receipt.total = 100;
    const auto build = [&] {
        int rc = -1;
        engine->transact([&](emu::Store &s) { rc = fn::buildReceipt(s, engine->profile(), receipt, nullptr); });
        return rc;
    };
    // The order of refusals is: no registration, then a closed shift, then an unknown operation,
    // then an amount that cannot be encoded.
    EXPECT_EQ(build(), kOtherState) << "not registered";
    PrepareTables(fn::kFfd105);
    ASSERT_EQ(Register(), 0);
    EXPECT_EQ(build(), kOtherState) << "shift closed";
    receipt.operationType = 5;
    ASSERT_EQ(driver->OpenSession(), 0);
    EXPECT_EQ(build(), kBadParameters) << "no such operation";
    receipt.operationType = 1;
    receipt.positions = {fn::ReceiptPosition{}};
    receipt.positions[0].amount = -1;
    EXPECT_EQ(build(), fn::kResultTlvTooLarge) << "an amount that does not fit";
    ASSERT_EQ(driver->FNGetStatus(), 0);
    // The receipt that buildReceipt opened is dropped on failure. The last document stays the
    // shift's opening report, number 2.
    EXPECT_EQ(driver->FNCurrentDocument(), 0) << "a receipt begun by the failed call is dropped";
    EXPECT_EQ(driver->DocumentNumber(), 2);
}

TEST_F(FiscalDocuments, DocumentTextPrintAndRawTlvInput)
{
    PrepareTables(fn::kFfd105);
    // Table 18 field 8 holds the cashier name that the opening report would otherwise carry.
    WriteCell(18, 8, QString::fromUtf8("Администратор"));
    ASSERT_EQ(Register(), 0);
    // The opening report is begun first so the raw TLV goes into it. OpenSession at 486 completes
    // it as document 2.
    ASSERT_EQ(driver->FNBeginOpenSession(), 0);
    // Raw TLV from the user goes into the open document, one tag after the other.
    driver->SetTLVData(BytesToString(TlvWriter().addString(1021, QStringLiteral("Ivanov")).addString(1203, QStringLiteral("500100732259")).data()));
    ASSERT_EQ(driver->FNSendTLV(), 0);
    // These 7 bytes hold fewer bytes than their header announces. They are refused, and the tags
    // already sent stay in the document.
    driver->SetTLVData(BytesToString(QByteArray("\xFD\x03\x09\x00Iva", 7)));
    EXPECT_NE(driver->FNSendTLV(), 0) << "a TLV cut short is refused";
    ASSERT_EQ(driver->OpenSession(), 0);
    const QList<TlvNode> nodes = Parse(ReadTlv(2));
    int cashiers = 0;
    for (const TlvNode &n : nodes)
        cashiers += n.tag == 1021 ? 1 : 0;
    EXPECT_EQ(Text(nodes, 1203), QStringLiteral("500100732259"));
    EXPECT_EQ(cashiers, 1) << "the cashier sent replaces the table's";

    // Request type 0 looks a document up by its number, type 1 looks a registration up by its
    // registration number, and 7 is refused.
    driver->SetRequestDocumentType(0);
    driver->SetDocumentNumber(2);
    // With tag numbers shown, each label is followed by its tag in parentheses.
    driver->SetShowTagNumber(true);
    ASSERT_EQ(driver->FNGetDocumentAsString(), 0);
    EXPECT_TRUE(driver->StringForPrinting().startsWith(QString::fromUtf8("ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ\n")));
    EXPECT_TRUE(driver->StringForPrinting().contains(QString::fromUtf8("номер ФД(1040): 2")));
    EXPECT_TRUE(driver->StringForPrinting().contains(QString::fromUtf8("кассир(1021): Ivanov")));
    driver->SetShowTagNumber(false);
    ASSERT_EQ(driver->FNGetDocumentAsString(), 0);
    EXPECT_TRUE(driver->StringForPrinting().contains(QString::fromUtf8("\nномер ФД: 2\n")));
    driver->SetRequestDocumentType(1);
    driver->SetRegistrationNumber(1);
    ASSERT_EQ(driver->FNGetDocumentAsString(), 0);
    EXPECT_TRUE(driver->StringForPrinting().startsWith(QString::fromUtf8("ОТЧЕТ О РЕГИСТРАЦИИ\n")));
    driver->SetRegistrationNumber(2);
    EXPECT_EQ(driver->FNGetDocumentAsString(), kNoData);
    driver->SetRequestDocumentType(7);
    EXPECT_EQ(driver->FNGetDocumentAsString(), kBadParameters);

    // Remembers the tape's last entry, so tapeText returns only what the print adds.
    const qint64 tapeBefore = WithStore<qint64>([](emu::Store &s) { return emu::lastTapeId(s); });
    driver->SetRequestDocumentType(0);
    driver->SetDocumentNumber(1);
    ASSERT_EQ(driver->FNPrintDocument(), 0);
    const QString printed = WithStore<QString>([&](emu::Store &s) { return emu::tapeText(s, tapeBefore); });
    EXPECT_TRUE(printed.contains(QString::fromUtf8("КОПИЯ")));
    EXPECT_TRUE(printed.contains(QString::fromUtf8("ОТЧЕТ О РЕГИСТРАЦИИ")));
    EXPECT_EQ(LastDocument(), 2) << "a copy is no new document";
}

TEST_F(FiscalDocuments, TlvReadingNeedsARequestAndEndsWithNoData)
{
    // Reading before any request is the wrong state. Requesting a document that does not exist has
    // no data.
    EXPECT_EQ(driver->FNReadFiscalDocumentTLV(), kOtherState);
    driver->SetDocumentNumber(1);
    EXPECT_EQ(driver->FNRequestFiscalDocumentTLV(), kNoData);
    PrepareTables(fn::kFfd105);
    ASSERT_EQ(Register(), 0);
    const QByteArray whole = ReadTlv(1);
    // After the end, further reads keep answering kNoData rather than starting over.
    EXPECT_EQ(driver->FNReadFiscalDocumentTLV(), kNoData) << "the reading stays at its end";
    const auto doc = WithStore<std::optional<fn::Document>>([](emu::Store &s) { return fn::document(s, 1); });
    ASSERT_TRUE(doc);
    EXPECT_EQ(whole, doc->tlv);
}

} // namespace

namespace {

TEST_F(FiscalDocuments, TheMinimisationMaskShapesTheElectronicForm)
{
    PrepareTables(fn::kFfd105);
    WriteCell(18, 13, QStringLiteral("www.nalog.gov.ru"));
    // User name and tax site left out, VAT rate left out, the VAT amount formed.
    WriteCell(17, 28, qint64(fn::kLeaveOutUserName | fn::kLeaveOutTaxSite | fn::kLeaveOutVatRate | fn::kFormItemVat));
    // Table 17 field 28 is set before registering, so the registration report is already shaped by
    // the mask.
    ASSERT_EQ(Register(), 0);
    const QList<TlvNode> reg = Parse(ReadTlv(1));
    EXPECT_EQ(Number(reg, 1048), -1);
    EXPECT_EQ(Text(reg, 1060), QStringLiteral("<missing 1060>"));
    EXPECT_EQ(Text(reg, 1009), QString::fromUtf8("г. Тверь, ул. Луговая, 3")) << "the address stays";

    ASSERT_EQ(driver->OpenSession(), 0);
    fn::Receipt receipt;
    fn::ReceiptPosition item;
    item.name = QStringLiteral("Tea");
    item.price = item.amount = 1200000; // 120.00 at 22 %: 21.64 of VAT
    item.vatRate = 1;
    receipt.positions = {item};
    receipt.total = receipt.cash = 1200000;
    int rc = -1;
    engine->transact([&](emu::Store &s) { rc = fn::buildReceipt(s, engine->profile(), receipt, nullptr); });
    ASSERT_EQ(rc, 0);
    const QList<TlvNode> nodes = Parse(ReadTlv(3));
    const TlvNode *position = Top(nodes, 1059);
    ASSERT_NE(position, nullptr);
    // The rate is left out by kLeaveOutVatRate, while kFormItemVat has the register compute the
    // position's VAT amount.
    EXPECT_EQ(position->find(1199), nullptr);
    ASSERT_NE(position->find(1200), nullptr);
    // The VAT is in stored units: 12 000 × 22 / 122 = 2163.93, which becomes 2164.
    EXPECT_EQ(TlvReader::toUInt(position->find(1200)->value), 2164u);
    ASSERT_NE(position->find(1212), nullptr) << "format 1.05: the item kind formed by the register";
    EXPECT_EQ(TlvReader::toUInt(position->find(1212)->value), 1u);

    // Left out entirely, and the automatic item kind off.
    WriteCell(17, 28, qint64(fn::kLeaveOutItemVat | fn::kFormItemVat | fn::kNoAutomaticItemKind | fn::kLeaveOutAddress));
    engine->transact([&](emu::Store &s) { rc = fn::buildReceipt(s, engine->profile(), receipt, nullptr); });
    ASSERT_EQ(rc, 0);
    // The registration, the opening report and the first receipt are documents 1 to 3, so this
    // receipt is 4.
    const QList<TlvNode> second = Parse(ReadTlv(4));
    EXPECT_EQ(Top(second, 1059)->find(1200), nullptr);
    EXPECT_EQ(Top(second, 1059)->find(1212), nullptr);
    EXPECT_NE(Top(second, 1059)->find(1199), nullptr);
    EXPECT_EQ(Number(second, 1009), -1);
    // The user name is no longer left out, so tag 1048 comes back.
    EXPECT_EQ(Text(second, 1048), QString::fromUtf8("ООО \"Ромашка\""));
}

} // namespace
