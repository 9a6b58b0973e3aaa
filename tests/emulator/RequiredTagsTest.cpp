// Each kind of fiscal document holds the tags the format's tables require of it, in formats
// 1.05, 1.1 and 1.2, with the data the register has: the user's data, the format version, the
// cashier (the one the caller named, else the operator who made the document) and the cashier's
// taxpayer number, the tax service's site and the sender's e-mail of a receipt. Documents are
// made through the driver and read back through it by the tests' own reader of the format.
#include "emulator/engine/FiscalDocumentBuilder.h"
#include "emulator/engine/Tables.h"
#include "tests/emulator/FNReceiptOnRegister.h"
#include "tests/emulator/FiscalStorageFixture.h"
#include "tests/emulator/FormatReader.h"

#include <set>
#include <string>
#include <vector>

namespace {

namespace fn = emu::fn;
using format_reader::Tag;
using Tags = std::vector<int>;

// What every document carries: the user (1048, 1018), where the register works (1009, 1187),
// its registration number (1037), the storage (1041), the document's number, moment and sign
// (1040, 1012, 1077) and the format it is written in (1209).
const Tags kEveryDocument = {1048, 1018, 1009, 1187, 1037, 1041, 1040, 1012, 1077, 1209};
// A receipt, beside those: its numbers in the shift, sign of calculation, tax system, cashier,
// the tax service's site, the sender's e-mail, positions and every sum by payment kind.
const Tags kReceipt = {1042, 1038, 1054, 1055, 1021, 1060, 1117, 1059, 1020, 1031, 1081, 1215, 1216, 1217};
// A position: method and subject of the calculation, name, price, quantity, rate and amount;
// from format 1.2 on also its tax and the measure of its quantity.
const Tags kPosition = {1214, 1212, 1030, 1079, 1023, 1199, 1043};
const Tags kPosition12 = {1200, 2108};

Tags with(Tags tags, const Tags &more)
{
    tags.insert(tags.end(), more.begin(), more.end());
    return tags;
}

std::string formatName(int ffd) { return ffd == fn::kFfd105 ? "1.05" : ffd == fn::kFfd11 ? "1.1" : "1.2"; }

// Reports every tag of `required` that the sequence lacks.
void ExpectTags(const QList<Tag> &tags, const Tags &required, const std::string &what)
{
    std::set<int> present;
    for (const Tag &t : tags)
        present.insert(t.number);
    for (int number : required)
        EXPECT_TRUE(present.count(number)) << what << " lacks tag " << number;
}

// The text of a tag, as std::string so that a failure shows it.
std::string TextOf(const QList<Tag> &tags, int number)
{
    const Tag *t = format_reader::find(tags, number);
    return (t ? t->text() : QStringLiteral("<no %1>").arg(number)).toStdString();
}

std::string str(const QString &text) { return text.toStdString(); }

// --- registration reports -----------------------------------------------------------------------

class RegistrationTags : public fiscal_test::StorageFixture, public ::testing::WithParamInterface<int> {};

// The registration and the re-registration, with the user's data as the wizard writes it and the
// cashier's INN sent into the open report.
TEST_P(RegistrationTags, RegistrationReportsHoldTheirRequiredTags)
{
    const int ffd = GetParam();
    WriteCell(17, 17, ffd);
    WriteCell(18, 7, QString::fromUtf8("ООО \"Ромашка\""));
    WriteCell(18, 8, QString::fromUtf8("Старший кассир Иванова"));
    WriteCell(18, 9, QString::fromUtf8("г. Тверь, ул. Луговая, 3"));
    WriteCell(18, 10, QString::fromUtf8("ОФД-Тест"));
    WriteCell(18, 12, QStringLiteral("7704211201"));
    WriteCell(18, 14, QString::fromUtf8("Магазин"));
    WriteCell(18, 15, QStringLiteral("kassa@romashka.ru"));
    const Tags registration = with(kEveryDocument, {1013, 1062, 1021, 1203, 1060, 1117, 1017, 1046, 1188, 1189, 1190});
    const Tags full = ffd >= fn::kFfd12 ? with(registration, {1290}) : registration;

    SetRegistrationInputs(QStringLiteral("1"));
    driver->SetReportTypeInt(0);
    ASSERT_EQ(driver->FNBeginRegistrationReport(), 0);
    driver->SetTagNumber(1203);
    driver->SetTagType(7);
    driver->SetTagValueStr(QStringLiteral("500100732259"));
    ASSERT_EQ(driver->FNSendTag(), 0);
    ASSERT_EQ(driver->FNBuildRegistrationReport(), 0);
    QList<Tag> doc = format_reader::readDocument(*driver, driver->DocumentNumber());
    ExpectTags(doc, full, "registration, format " + formatName(ffd));
    EXPECT_EQ(format_reader::find(doc, 1209)->integer(), quint64(ffd));
    EXPECT_EQ(TextOf(doc, 1021), std::string("Старший кассир Иванова")) << "the registration's cashier";
    EXPECT_EQ(TextOf(doc, 1203), std::string("500100732259"));
    EXPECT_EQ(TextOf(doc, 1117), std::string("kassa@romashka.ru"));
    EXPECT_EQ(TextOf(doc, 1060), std::string("www.nalog.gov.ru"));

    SetRegistrationInputs(QStringLiteral("2"));
    driver->SetRegistrationReasonCode(3);
    driver->SetReportTypeInt(2);
    ASSERT_EQ(driver->FNBeginRegistrationReport(), 0);
    ASSERT_EQ(driver->FNBuildReregistrationReport(), 0);
    doc = format_reader::readDocument(*driver, driver->DocumentNumber());
    const Tags reregistration = with(with(kEveryDocument, {1013, 1062, 1021, 1060, 1117, 1017, 1046, 1188, 1189, 1190}),
                                     {ffd >= fn::kFfd11 ? 1205 : 1101});
    ExpectTags(doc, reregistration, "re-registration, format " + formatName(ffd));
    EXPECT_EQ(format_reader::find(doc, 1203), nullptr) << "no cashier's INN was sent this time";
}

INSTANTIATE_TEST_SUITE_P(Formats, RegistrationTags, ::testing::Values(fn::kFfd105, fn::kFfd11, fn::kFfd12));

// --- the other documents --------------------------------------------------------------------------

class DocumentTags : public FNReceipts, public ::testing::WithParamInterface<int> {
public:
    void SetUp() override
    {
        FNReceipts::SetUp();
        ffd = GetParam();
        SetCell(17, 1, 17, ffd);
    }

    void SetCell(int table, int row, int field, const QVariant &value)
    {
        int rc = -1;
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { rc = emu::writeCell(s, engine->profile(), table, row, field, value); }));
        ASSERT_EQ(rc, 0) << table << "." << row << "." << field;
    }

    QList<Tag> Read(int number) { return format_reader::readDocument(*driver, number); }

    // Checks the document's required tags and its format version.
    void Expect(const QList<Tag> &doc, const Tags &required, const char *kind)
    {
        const std::string what = std::string(kind) + ", format " + formatName(ffd);
        ExpectTags(doc, required, what);
        const Tag *version = format_reader::find(doc, 1209);
        ASSERT_NE(version, nullptr) << what;
        EXPECT_EQ(version->integer(), quint64(ffd)) << what;
    }

    void ExpectPositions(const QList<Tag> &doc, const char *kind)
    {
        const QList<Tag> items = format_reader::all(doc, 1059);
        ASSERT_FALSE(items.isEmpty()) << kind;
        for (const Tag &item : items)
            ExpectTags(item.children, ffd >= fn::kFfd12 ? with(kPosition, kPosition12) : kPosition,
                       std::string(kind) + " position, format " + formatName(ffd));
    }

    int ffd = 0;
};

TEST_P(DocumentTags, ShiftOpeningReport)
{
    ASSERT_EQ(driver->OpenSession(), 0);
    const QList<Tag> doc = Read(LastDocument());
    Expect(doc, with(kEveryDocument, {1021, 1038, 1188}), "shift opening");
    EXPECT_EQ(TextOf(doc, 1021), std::string("Кассир 1")) << "the operator who opened the shift";
}

TEST_P(DocumentTags, Receipt)
{
    ASSERT_EQ(Open(1), 0);
    ASSERT_EQ(Add({.price = 120, .vat = 1}), 0);
    ASSERT_EQ(Add({.price = 10, .vat = 4}), 0);
    ASSERT_EQ(Close({130}), 0);
    const QList<Tag> doc = Read(driver->DocumentNumber());
    Expect(doc, with(kReceipt, kEveryDocument), "receipt");
    ExpectPositions(doc, "receipt");
    EXPECT_EQ(TextOf(doc, 1021), std::string("Кассир 1"));
    EXPECT_EQ(TextOf(doc, 1060), std::string("www.nalog.gov.ru"));
    EXPECT_EQ(TextOf(doc, 1117), std::string("kkt@example.ru"));
}

TEST_P(DocumentTags, CorrectionReceipt)
{
    const double groundsDay = 46023.0; // 2026-01-01
    const auto sendGrounds = [&] {
        ASSERT_EQ(SendText(false, 1179, QStringLiteral("ПР-17")), 0);
        ASSERT_EQ(SendTag(false, 1178, 6, [&](TZelmar &d) { d.SetTagValueDateTime(groundsDay); }), 0);
    };
    if (ffd >= fn::kFfd12) {
        // Format 1.2: positions like a receipt's.
        ASSERT_EQ(Open(1, &TZelmar::FNOpenCheckCorrection), 0);
        ASSERT_EQ(Add({.price = 50, .vat = 1}), 0);
        ASSERT_EQ(SendByte(false, 1173, 1), 0);
        sendGrounds();
        ASSERT_EQ(Close({50}), 0);
        const QList<Tag> doc = Read(driver->DocumentNumber());
        Expect(doc, with(with(kReceipt, kEveryDocument), {1173, 1174}), "correction receipt");
        ExpectPositions(doc, "correction receipt");
        return;
    }
    // The older formats: the sums given whole in one call (the kind in CorrectionType), after
    // the grounds.
    ASSERT_EQ(driver->FNBeginCorrectionReceipt(), 0);
    sendGrounds();
    Pay({});
    driver->SetSumm1(rub(100));
    driver->SetSumm2(rub(100));
    driver->SetSumm7(rub(18.03));
    driver->SetAddTaxesEnabled(false);
    driver->SetCorrectionType(1);
    driver->SetCalculationSign(1);
    driver->SetTaxType(1);
    ASSERT_EQ(driver->FNBuildCorrectionReceipt2(), 0);
    const QList<Tag> doc = Read(driver->DocumentNumber());
    Expect(doc, with(kEveryDocument, {1042, 1038, 1054, 1055, 1021, 1173, 1174, 1020, 1031, 1081, 1215, 1216, 1217, 1102}),
           "correction receipt");
}

TEST_P(DocumentTags, ShiftClosingReport)
{
    ASSERT_EQ(driver->OpenSession(), 0);
    ASSERT_EQ(driver->PrintReportWithCleaning(), 0);
    const QList<Tag> doc = Read(LastDocument());
    const Tags closing = with(kEveryDocument, {1021, 1038, 1111, 1118, 1097, 1098});
    Expect(doc, ffd >= fn::kFfd11 ? with(closing, {1194, 1157}) : closing, "shift closing");
    EXPECT_EQ(TextOf(doc, 1021), std::string("Кассир 1")) << "the operator who closed the shift";
}

TEST_P(DocumentTags, SettlementStateReport)
{
    ASSERT_EQ(driver->FNBuildCalculationStateReport(), 0);
    const QList<Tag> doc = Read(driver->DocumentNumber());
    const Tags report = with(kEveryDocument, {1097, 1098});
    Expect(doc, ffd >= fn::kFfd11 ? with(report, {1116, 1157}) : report, "settlement state report");
}

// The closing of the fiscal storage names as its cashier the name the closing wrote for the
// system administrator (settings table 2, row 30) just before it, not the registration's.
TEST_P(DocumentTags, StorageClosingReportNamesTheSystemAdministrator)
{
    SetCell(2, 30, 2, QString::fromUtf8("Администратор Петров"));
    driver->SetPassword(kSysAdminPassword);
    ASSERT_EQ(driver->FNBeginCloseFiscalMode(), 0);
    ASSERT_EQ(driver->FNCloseFiscalMode(), 0);
    const QList<Tag> doc = Read(driver->DocumentNumber());
    Expect(doc, with(kEveryDocument, {1021, 1097, 1098}), "storage closing");
    EXPECT_EQ(TextOf(doc, 1021), std::string("Администратор Петров"));
}

INSTANTIATE_TEST_SUITE_P(Formats, DocumentTags, ::testing::Values(fn::kFfd105, fn::kFfd11, fn::kFfd12));

// --- the cashier and the data that depend on what is set ------------------------------------------

class CashierTags : public FNReceipts {
public:
    void SetCell(int table, int row, int field, const QVariant &value)
    {
        int rc = -1;
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { rc = emu::writeCell(s, engine->profile(), table, row, field, value); }));
        ASSERT_EQ(rc, 0) << table << "." << row << "." << field;
    }

    // A receipt of one position, with `before` run before it closes; its tags.
    QList<Tag> Receipt(const std::function<void()> &before = {})
    {
        EXPECT_EQ(Open(1), 0);
        EXPECT_EQ(Add({.price = 10, .vat = 4}), 0);
        if (before)
            before();
        EXPECT_EQ(Close({10}), 0);
        return format_reader::readDocument(*driver, driver->DocumentNumber());
    }
};

TEST_F(CashierTags, TheCashierIsTheOneTheCallerNamedElseTheOperatorWithTheOperatorsInn)
{
    const QString inn = QStringLiteral("500100732259");
    const struct {
        const char *what;
        QString operatorInn;                       // table 2, row 1, field 3
        std::vector<std::pair<int, QString>> sent; // tags the caller sends for the receipt
        QString cashier;
        QString cashierInn;                        // empty: 1203 absent
    } cases[] = {
        {"the operator, without an INN", QString(), {}, QStringLiteral("Кассир 1"), QString()},
        {"the operator with an INN", inn, {}, QStringLiteral("Кассир 1"), inn},
        {"a cashier the caller named", inn, {{1021, QString::fromUtf8("Петрова А.А.")}}, QString::fromUtf8("Петрова А.А."), QString()},
        {"a cashier and an INN the caller named", inn, {{1021, QString::fromUtf8("Петрова А.А.")}, {1203, QStringLiteral("772345678901")}},
         QString::fromUtf8("Петрова А.А."), QStringLiteral("772345678901")},
        {"the caller's INN for the operator", QString(), {{1203, QStringLiteral("772345678901")}}, QStringLiteral("Кассир 1"),
         QStringLiteral("772345678901")},
    };
    for (const auto &c : cases) {
        SetCell(2, 1, 3, c.operatorInn);
        const qint64 since = TapeEnd();
        const QList<Tag> doc = Receipt([&] {
            for (const auto &[number, value] : c.sent)
                ASSERT_EQ(SendText(false, number, value), 0) << c.what;
        });
        EXPECT_EQ(format_reader::all(doc, 1021).size(), 1) << c.what;
        EXPECT_EQ(TextOf(doc, 1021), str(c.cashier)) << c.what;
        EXPECT_LE(format_reader::all(doc, 1203).size(), 1) << c.what;
        const Tag *cashierInn = format_reader::find(doc, 1203);
        EXPECT_EQ(str(cashierInn ? cashierInn->text() : QString()), str(c.cashierInn)) << c.what;
        // The paper shows the cashier's INN, and a cashier other than the head's.
        const QString paper = Tape(since);
        if (!c.cashierInn.isEmpty()) {
            EXPECT_TRUE(paper.contains(c.cashierInn)) << c.what << "\n" << paper.toStdString();
        }
        EXPECT_TRUE(paper.contains(c.cashier)) << c.what;
    }
}

TEST_F(CashierTags, TheSendersEmailGoesWhereItIsSetAndTheTaxSiteUnlessMinimised)
{
    QList<Tag> doc = Receipt();
    EXPECT_EQ(TextOf(doc, 1117), std::string("kkt@example.ru"));
    EXPECT_EQ(TextOf(doc, 1060), std::string("www.nalog.gov.ru"));

    // The caller's own sender's e-mail stands, once.
    doc = Receipt([&] {
        driver->SetEmailAddress(QStringLiteral("shop@example.com"));
        ASSERT_EQ(driver->FNSendSenderEmail(), 0);
    });
    EXPECT_EQ(format_reader::all(doc, 1117).size(), 1);
    EXPECT_EQ(TextOf(doc, 1117), std::string("shop@example.com"));

    SetCell(18, 1, 15, QString());
    constexpr int kLeaveOutTaxSite = 1 << 11;
    SetCell(17, 1, 28, kLeaveOutTaxSite);
    doc = Receipt();
    EXPECT_EQ(format_reader::find(doc, 1117), nullptr) << "no sender's e-mail is set";
    EXPECT_EQ(format_reader::find(doc, 1060), nullptr) << "the minimisation leaves the site out";
}

} // namespace
