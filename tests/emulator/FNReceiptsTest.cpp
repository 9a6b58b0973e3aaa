// Receipts of the fiscal storage formats as a caller builds them through the driver: positions
// with their calculation sign, VAT rate, method and subject, the closing with sixteen payment
// kinds and rounding, tags of the receipt and of a position, and correction receipts. Each
// receipt's stored document is decoded and compared tag by tag.
#include "common/FiscalTagDictionary.h"
#include "common/FiscalTlv.h"
#include "driver/protocol/Wire.h"
#include "emulator/engine/FiscalDocumentBuilder.h"
#include "emulator/engine/Receipt.h"
#include "emulator/engine/Tables.h"
#include "emulator/engine/Tags.h"
#include "tests/emulator/FNReceiptOnRegister.h"

#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <map>

namespace {

namespace fn = emu::fn;

// Result codes as these tests see them: 0x18 when a tag's value does not fit the storage's limits,
// 0xAA when closing a correction lacks its kind.
constexpr int kStorageMisfit = 0x18;
constexpr int kMissingAttributes = 0xAA;

// Cash registers by the register's receipt type t (0 sale, 1 purchase, 2 return of a sale,
// 3 return of a purchase).
namespace cashReg {
// Sixteen payment registers per receipt type from 88: a sale (t 0) paid by type 2 uses 88 + 0 + 2
// − 1 = 89, a purchase (t 1) by type 1 uses 104. Rounding and shift totals are one register per
// type from 188 and 245.
int payment(int t, int paymentType) { return 88 + 16 * t + paymentType - 1; }
int rounding(int t) { return 188 + t; }
int shiftTotal(int t) { return 245 + t; }
} // namespace cashReg

// What a document's tag is expected to hold: a number (bytes, integers, amounts in kopecks)
// or a text.
using Expected = std::map<int, QVariant>;

// A node's value as the expectation reads it.
QVariant valueOf(const TlvNode &node)
{
    // The dictionary type decides the reading: String tags as text, FVLN as its decimal text,
    // every other tag, known or not, as an unsigned integer.
    const FiscalTagInfo *info = FindFiscalTag(node.tag);
    if (info && info->type == FiscalTagType::String)
        return TlvReader::toString(node.value);
    if (info && info->type == FiscalTagType::FVLN)
        return TlvReader::fvlnText(node.value);
    return QVariant::fromValue<qulonglong>(TlvReader::toUInt(node.value));
}

// Compares the tags named in `want` with the first node of each number in `nodes`; a value
// of an invalid QVariant asks that the tag be absent.
void expectTags(const QList<TlvNode> &nodes, const Expected &want, const std::string &what)
{
    // Only the first node of each number is compared, so later copies of a repeated tag are not
    // checked; a QString expectation compares text, anything else compares as an unsigned number.
    for (const auto &[number, value] : want) {
        const TlvNode *node = nullptr;
        for (const TlvNode &n : nodes)
            if (n.tag == number) {
                node = &n;
                break;
            }
        if (!value.isValid()) {
            EXPECT_EQ(node, nullptr) << what << ": tag " << number << " should be absent";
            continue;
        }
        // ASSERT returns from this helper only, skipping the remaining tags of this call; the
        // calling test goes on.
        ASSERT_NE(node, nullptr) << what << ": tag " << number << " missing";
        if (value.typeId() == QMetaType::QString)
            EXPECT_EQ(valueOf(*node).toString(), value.toString()) << what << ": tag " << number;
        else
            EXPECT_EQ(valueOf(*node).toULongLong(), value.toULongLong()) << what << ": tag " << number;
    }
}

// Collects every node of one number on this level only, in order; nested levels are not searched.
QList<TlvNode> childrenWith(const QList<TlvNode> &nodes, int number)
{
    QList<TlvNode> found;
    for (const TlvNode &n : nodes)
        if (n.tag == number)
            found << n;
    return found;
}

// kop and num build the same qulonglong value; the two names only show whether a number is an
// amount in kopecks or a count.
QVariant kop(qulonglong kopecks) { return QVariant::fromValue(kopecks); }
QVariant num(qulonglong value) { return QVariant::fromValue(value); }
QVariant text(const char *utf8) { return QString::fromUtf8(utf8); }
// A default QVariant is invalid, which expectTags reads as "this tag must be absent".
const QVariant kAbsent;

} // namespace

TEST_F(FNReceipts, TableOfReceiptsWithTheirStoredDocumentsAndRegisters)
{
    struct Case {
        const char *what;
        int sign;
        std::vector<Position> positions;
        std::vector<double> payments;
        int rounding;
        Expected document;                   // tags of the document
        std::vector<Expected> items;         // tags of each 1059, in order
        std::map<int, qint64> cashRegisters; // register number -> value after the receipt
    };
    // The payments 1 to 16 add up to 136, the price of the last case's single position.
    const double all16[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::vector<double> sixteen(std::begin(all16), std::end(all16));
    // Worked totals: the first sale is 120 + 2 × 55 = 230, with VAT 120 × 22/122 = 21.64 and 110 ×
    // 10/110 = 10.00; the purchase return's VAT is 60 × 22/122 = 10.82. With sixteen payments,
    // cash is 1, payments 2 to 13 make 90 in one tag, and 14, 15 and 16 each have a tag. Rounding
    // 37 kopecks brings 100.37 down to 100.00, and an amount of 25 overrides 3 × 10.
    const Case cases[] = {
        {"sale at 22% and 10%, cash and cashless", 1,
         {{.price = 120, .vat = 1, .name = QStringLiteral("Хлеб")}, {.price = 55, .quantity = 2, .vat = 2}},
         {200, 30}, 0,
         {{1054, num(1)}, {1020, kop(23000)}, {1031, kop(20000)}, {1081, kop(3000)}, {1102, kop(2164)}, {1103, kop(1000)}},
         {{{1030, text("Хлеб")}, {1079, kop(12000)}, {1023, text("1")}, {1043, kop(12000)}, {1199, num(1)}, {1214, num(4)},
           {1212, num(1)}},
          {{1079, kop(5500)}, {1023, text("2")}, {1043, kop(11000)}, {1199, num(2)}}},
         {{cashReg::shiftTotal(0), rub(230)}, {cashReg::payment(0, 2), rub(30)}}},
        {"return of a sale at 0%", 2, {{.sign = 2, .price = 40, .vat = 3, .method = 1, .subject = 4}}, {40}, 0,
         {{1054, num(2)}, {1020, kop(4000)}, {1104, kop(4000)}, {1102, kAbsent}},
         {{{1199, num(5)}, {1214, num(1)}, {1212, num(4)}}},
         {{cashReg::shiftTotal(2), rub(40)}}},
        {"purchase without VAT", 3, {{.sign = 3, .price = 10, .vat = 4, .method = 7, .subject = 10}}, {10}, 0,
         {{1054, num(3)}, {1020, kop(1000)}, {1105, kop(1000)}},
         {{{1199, num(6)}, {1214, num(7)}, {1212, num(10)}}},
         {{cashReg::shiftTotal(1), rub(10)}}},
        {"return of a purchase at 22/122", 4, {{.sign = 4, .price = 60, .vat = 5, .method = 2, .subject = 33}}, {60}, 0,
         {{1054, num(4)}, {1020, kop(6000)}, {1106, kop(1082)}},
         {{{1199, num(3)}, {1214, num(2)}, {1212, num(33)}}},
         {{cashReg::shiftTotal(3), rub(60)}}},
        {"sale at 10/110 with the tax given", 1, {{.price = 110, .vat = 6, .subject = 27, .tax = 9.99}}, {110}, 0,
         {{1107, kop(999)}}, {{{1199, num(4)}, {1200, kop(999)}, {1212, num(27)}}}, {}},
        {"the position's amount given", 1, {{.price = 10, .quantity = 3, .vat = 4, .amount = 25}}, {25}, 0,
         {{1020, kop(2500)}}, {{{1043, kop(2500)}, {1023, text("3")}}}, {}},
        {"rounding forgives the kopecks", 1, {{.price = 100.37, .vat = 4}}, {100}, 37,
         {{1020, kop(10000)}, {1031, kop(10000)}}, {{{1043, kop(10037)}}},
         {{cashReg::rounding(0), rub(0.37)}}},
        {"sixteen payment kinds", 1, {{.price = 136, .vat = 4}}, sixteen, 0,
         {{1020, kop(13600)}, {1031, kop(100)}, {1081, kop(9000)}, {1215, kop(1400)}, {1216, kop(1500)}, {1217, kop(1600)}},
         {{}},
         {{cashReg::payment(0, 1), rub(1)}, {cashReg::payment(0, 13), rub(13)}, {cashReg::payment(0, 16), rub(16)}}},
    };
    for (const Case &c : cases) {
        // Each listed register is read before the receipt, so the case compares differences and
        // does not depend on earlier receipts.
        const std::map<int, qint64> before = [&] {
            std::map<int, qint64> values;
            for (const auto &[n, v] : c.cashRegisters)
                values[n] = CashReg(n);
            return values;
        }();
        ASSERT_EQ(Open(c.sign), 0) << c.what;
        for (const Position &p : c.positions)
            ASSERT_EQ(Add(p), 0) << c.what;
        Pay({});
        const std::function<void(TZelmar &, Currency)> setters[] = {
            &TZelmar::SetSumm1,  &TZelmar::SetSumm2,  &TZelmar::SetSumm3,  &TZelmar::SetSumm4,
            &TZelmar::SetSumm5,  &TZelmar::SetSumm6,  &TZelmar::SetSumm7,  &TZelmar::SetSumm8,
            &TZelmar::SetSumm9,  &TZelmar::SetSumm10, &TZelmar::SetSumm11, &TZelmar::SetSumm12,
            &TZelmar::SetSumm13, &TZelmar::SetSumm14, &TZelmar::SetSumm15, &TZelmar::SetSumm16};
        // Payment i of the case goes to Summ(i + 1) through the setter table.
        for (size_t i = 0; i < c.payments.size(); ++i)
            setters[i](*driver, rub(c.payments[i]));
        // The rounding is given in kopecks.
        driver->SetRoundingSumm(c.rounding);
        driver->SetTaxType(0);
        ASSERT_EQ(driver->FNCloseCheckEx(), 0) << c.what;
        int type = 0;
        const QList<TlvNode> nodes = Stored(driver->DocumentNumber(), &type);
        EXPECT_EQ(type, fn::kDocReceipt) << c.what;
        expectTags(nodes, c.document, c.what);
        // Each 1059 is matched to the case's list by index, in the order the positions were added.
        const QList<TlvNode> items = childrenWith(nodes, 1059);
        ASSERT_EQ(items.size(), qsizetype(c.items.size())) << c.what;
        for (size_t i = 0; i < c.items.size(); ++i)
            expectTags(items[qsizetype(i)].children, c.items[i], std::string(c.what) + ", position " + std::to_string(i + 1));
        for (const auto &[n, v] : c.cashRegisters)
            EXPECT_EQ(CashReg(n) - before.at(n), v) << c.what << ": register " << n;
    }
}

// Tags for the receipt stay at its level; tags for "the current position" go into that
// position's 1059, also when two positions are alike in everything else.
TEST_F(FNReceipts, AgentTagsOnAPositionAndOnTheReceipt)
{
    ASSERT_EQ(Open(1), 0);
    ASSERT_EQ(Add({.price = 10, .vat = 1}), 0);
    // A position tag goes to the position added last, here the first one.
    ASSERT_EQ(SendByte(true, 1222, 0x04), 0);
    driver->SetTagNumber(1223);
    // The composite 1223 is opened, two 1073 phones added to it, and it is sent as a position tag,
    // so it lands in the first position.
    ASSERT_EQ(driver->FNBeginSTLVTag(), 0);
    driver->SetTagNumber(1073);
    driver->SetTagType(7);
    driver->SetTagValueStr(QStringLiteral("+79990000001"));
    ASSERT_EQ(driver->FNAddTag(), 0);
    driver->SetTagValueStr(QStringLiteral("+79990000002"));
    ASSERT_EQ(driver->FNAddTag(), 0);
    driver->SetTagNumber(1223);
    ASSERT_EQ(driver->FNSendSTLVTagOperation(), 0);
    // The second position equals the first in price and VAT, and only its own 1226 differs; the
    // storage must keep two separate 1059.
    ASSERT_EQ(Add({.price = 10, .vat = 1}), 0);
    ASSERT_EQ(SendText(true, 1226, QStringLiteral("7701234567")), 0);
    // 1057 is sent at receipt level, so it appears in the document and not in either position.
    ASSERT_EQ(SendByte(false, 1057, 0x02), 0);
    ASSERT_EQ(Close({20}), 0);

    const QList<TlvNode> nodes = Stored(driver->DocumentNumber());
    expectTags(nodes, {{1057, num(2)}, {1222, kAbsent}, {1226, kAbsent}}, "receipt");
    const QList<TlvNode> items = childrenWith(nodes, 1059);
    ASSERT_EQ(items.size(), 2) << "two alike positions stay two";
    expectTags(items[0].children, {{1222, num(4)}, {1226, kAbsent}}, "first position");
    const QList<TlvNode> agent = childrenWith(items[0].children, 1223);
    ASSERT_EQ(agent.size(), 1);
    const QList<TlvNode> phones = childrenWith(agent[0].children, 1073);
    ASSERT_EQ(phones.size(), 2);
    EXPECT_EQ(TlvReader::toString(phones[1].value), QStringLiteral("+79990000002"));
    expectTags(items[1].children, {{1226, text("7701234567")}, {1222, kAbsent}, {1223, kAbsent}}, "second position");
}

// Every tag type travels as the storage's bytes and reads back as it was sent; a tag the
// storage knows is refused with the storage's code when its value does not fit, never cut.
TEST_F(FNReceipts, TagsOfEveryTypeAreStoredAndRefusedWhenTheyDoNotFit)
{
    struct Case {
        const char *what;
        int number;
        int type;
        std::function<void(TZelmar &)> value;
        QVariant expected; // invalid: refused with the storage's code
    };
    const double moment = 45658.5; // 2025-01-01 12:00
    // Accepted cases give the value expected back; the byte array 01 02 03 reads as 0x030201
    // because valueOf takes bytes as little-endian. The string case has 13 characters, one past
    // its length per its name.
    const Case cases[] = {
        {"byte", 1173, 0, [](TZelmar &d) { d.SetTagValueInt(1); }, num(1)},
        {"byte into a one-byte bit field", 1222, 0, [](TZelmar &d) { d.SetTagValueInt(0x7F); }, num(0x7F)},
        {"uint16 unknown tag", 30001, 1, [](TZelmar &d) { d.SetTagValueInt(0x1234); }, num(0x1234)},
        {"uint32 unknown tag", 30002, 2, [](TZelmar &d) { d.SetTagValueInt(70000); }, num(70000)},
        {"VLN of six bytes", 1082, 3, [](TZelmar &d) { d.SetTagValueVLN("1234"); d.SetTagValueLength(6); }, num(1234)},
        {"bit field", 1057, 5, [](TZelmar &d) { d.SetTagValueInt(3); d.SetTagValueLength(1); }, num(3)},
        {"time", 1178, 6, [&](TZelmar &d) { d.SetTagValueDateTime(moment); }, num(1735732800)},
        {"string", 1008, 7, [](TZelmar &d) { d.SetTagValueStr(QStringLiteral("покупатель@пример.рф")); },
         text("покупатель@пример.рф")},
        {"FVLN", 1023, 11, [](TZelmar &d) { d.SetTagValueFVLND(2.5); }, text("2.5")},
        {"byte array", 1162, 9, [](TZelmar &d) { d.SetTagValueBin(QString::fromLatin1("\x01\x02\x03")); }, num(0x030201)},
        {"uint16 into a one-byte tag", 1173, 1, [](TZelmar &d) { d.SetTagValueInt(1); }, QVariant()},
        {"VLN longer than the tag allows", 1082, 3, [](TZelmar &d) { d.SetTagValueVLN("1"); d.SetTagValueLength(8); }, QVariant()},
        {"string one past its length", 1016, 7, [](TZelmar &d) { d.SetTagValueStr(QString(13, QLatin1Char('1'))); }, QVariant()},
    };
    ASSERT_EQ(Open(1), 0);
    ASSERT_EQ(Add({.price = 1, .vat = 4}), 0);
    std::vector<std::pair<int, QVariant>> sent;
    for (const Case &c : cases) {
        // The length is reset before each case so the 6 or 1 of an earlier case does not carry
        // into the next.
        driver->SetTagValueLength(0);
        const int rc = SendTag(false, c.number, c.type, c.value);
        // Refused tags are not recorded, so only accepted ones are looked for after closing.
        if (!c.expected.isValid()) {
            EXPECT_EQ(rc, kStorageMisfit) << c.what;
            continue;
        }
        EXPECT_EQ(rc, 0) << c.what;
        sent.emplace_back(c.number, c.expected);
    }
    // A composite given as its encoded sub-tags (1085 "A", 1086 "B").
    const QByteArray subTags = QByteArray::fromHex("3d04010041" "3e04010042");
    // fromCp1251 carries the encoded bytes through the driver's string value.
    ASSERT_EQ(SendTag(false, 1084, 8, [&](TZelmar &d) { d.SetTagValueBin(zelmar::protocol::fromCp1251(subTags)); }), 0);
    ASSERT_EQ(Close({1}), 0);
    const QList<TlvNode> nodes = Stored(driver->DocumentNumber());
    // Each accepted tag is checked by its first occurrence in the document.
    for (const auto &[number, value] : sent)
        expectTags(nodes, {{number, value}}, "read back");
    const TlvNode *user = TlvReader::find(nodes, 1084);
    ASSERT_NE(user, nullptr) << "the composite sent as encoded sub-tags";
    ASSERT_EQ(user->children.size(), 2);
    EXPECT_EQ(user->children[0].tag, 1085);
}

TEST_F(FNReceipts, CustomerContactsAndTheUsersAttribute)
{
    ASSERT_EQ(Open(1), 0);
    ASSERT_EQ(Add({.price = 1, .vat = 4}), 0);
    // A phone number given as the customer's address is stored as the text of 1008.
    driver->SetCustomerEmail(QStringLiteral("+79001234567"));
    ASSERT_EQ(driver->FNSendCustomerEmail(), 0);
    driver->SetEmailAddress(QStringLiteral("shop@example.com"));
    ASSERT_EQ(driver->FNSendSenderEmail(), 0);
    driver->SetUserAttributeName(QStringLiteral("Скидка"));
    driver->SetUserAttributeValue(QStringLiteral("5%"));
    ASSERT_EQ(driver->FNSendUserAttribute(), 0);
    // Only the name changes; the 65-character name is refused and the earlier attribute is the
    // only one stored.
    driver->SetUserAttributeName(QString(65, QLatin1Char('x')));
    EXPECT_EQ(driver->FNSendUserAttribute(), kStorageMisfit) << "a name past 64 characters";
    ASSERT_EQ(Close({1}), 0);
    const QList<TlvNode> nodes = Stored(driver->DocumentNumber());
    expectTags(nodes, {{1008, text("+79001234567")}, {1117, text("shop@example.com")}}, "contacts");
    const QList<TlvNode> user = childrenWith(nodes, 1084);
    ASSERT_EQ(user.size(), 1) << "the refused attribute left nothing";
    expectTags(user[0].children, {{1085, text("Скидка")}, {1086, text("5%")}}, "user attribute");
}

// A correction of each kind: of format 1.2 built from positions with the grounds as tags, of
// format 1.05 in one call (with and without grounds sent first), and the oldest form.
TEST_F(FNReceipts, CorrectionReceiptsOfEachKind)
{
    const double groundsDay = 45292.0; // 2024-01-01
    const qulonglong groundsUnix = 1704067200;

    // Format 1.2: positions and a closing like a receipt's, the kind and grounds sent as tags.
    ASSERT_EQ(Open(1, &TZelmar::FNOpenCheckCorrection), 0);
    ASSERT_EQ(Add({.price = 50, .vat = 1}), 0);
    // Closing before the correction's kind 1173 is sent fails with kMissingAttributes and leaves
    // the receipt open for the tags and a second Close.
    ASSERT_EQ(Close({50}), kMissingAttributes) << "a correction without its kind";
    ASSERT_EQ(SendByte(false, 1173, 1), 0);
    ASSERT_EQ(SendText(false, 1179, QStringLiteral("ПР-17")), 0);
    ASSERT_EQ(SendTag(false, 1178, 6, [&](TZelmar &d) { d.SetTagValueDateTime(groundsDay); }), 0);
    ASSERT_EQ(Close({50}), 0);
    int type = 0;
    QList<TlvNode> nodes = Stored(driver->DocumentNumber(), &type);
    EXPECT_EQ(type, fn::kDocCorrectionReceipt);
    // VAT of 50 at 22/122 is 9.02; 1179 is not at top level because it sits inside 1174 beside
    // 1178, whose value is counted in seconds.
    expectTags(nodes, {{1054, num(1)}, {1173, num(1)}, {1020, kop(5000)}, {1102, kop(902)}, {1179, kAbsent}}, "1.2 correction");
    ASSERT_EQ(childrenWith(nodes, 1059).size(), 1);
    const TlvNode *grounds = TlvReader::find(nodes, 1174);
    ASSERT_NE(grounds, nullptr);
    expectTags(grounds->children, {{1179, text("ПР-17")}, {1178, num(groundsUnix)}}, "1.2 grounds");

    // Format 1.05 in one call: the sums by payment and by VAT given whole.
    const auto oneCall = [&](int calculationSign, int correctionType) {
        // Sum indexes: 0 total 100, 1 cash 60, 2 cashless 40, 6 gives the 10.00 of 1102 and 9 the
        // 40.00 of 1105; cash plus cashless equals the total.
        const std::function<void(TZelmar &, Currency)> sums[] = {
            &TZelmar::SetSumm1, &TZelmar::SetSumm2, &TZelmar::SetSumm3, &TZelmar::SetSumm4,  &TZelmar::SetSumm5,  &TZelmar::SetSumm6,
            &TZelmar::SetSumm7, &TZelmar::SetSumm8, &TZelmar::SetSumm9, &TZelmar::SetSumm10, &TZelmar::SetSumm11, &TZelmar::SetSumm12};
        const double values[] = {100, 60, 40, 0, 0, 0, 10, 0, 0, 40, 0, 0};
        for (size_t i = 0; i < std::size(sums); ++i)
            sums[i](*driver, rub(values[i]));
        driver->SetAddTaxesEnabled(false);
        driver->SetCorrectionType(correctionType);
        driver->SetCalculationSign(calculationSign);
        driver->SetTaxType(1);
        return driver->FNBuildCorrectionReceipt2();
    };
    // Sign 3 and correction type 0; nothing was begun, so no 1174 is stored.
    ASSERT_EQ(oneCall(3, 0), 0);
    nodes = Stored(driver->DocumentNumber(), &type);
    EXPECT_EQ(type, fn::kDocCorrectionReceipt);
    expectTags(nodes,
               {{1054, num(3)}, {1173, num(0)}, {1055, num(1)}, {1020, kop(10000)}, {1031, kop(6000)}, {1081, kop(4000)},
                {1102, kop(1000)}, {1105, kop(4000)}, {1174, kAbsent}},
               "1.05 correction");
    EXPECT_GT(driver->ReceiptNumber(), 0);

    // With grounds: begun first, the grounds' number and date sent, then built.
    ASSERT_EQ(driver->FNBeginCorrectionReceipt(), 0);
    ASSERT_EQ(SendText(false, 1179, QStringLiteral("7")), 0);
    ASSERT_EQ(SendTag(false, 1178, 6, [&](TZelmar &d) { d.SetTagValueDateTime(groundsDay); }), 0);
    ASSERT_EQ(oneCall(1, 1), 0);
    nodes = Stored(driver->DocumentNumber());
    expectTags(nodes, {{1054, num(1)}, {1173, num(1)}}, "1.05 correction with grounds");
    grounds = TlvReader::find(nodes, 1174);
    ASSERT_NE(grounds, nullptr);
    expectTags(grounds->children, {{1179, text("7")}, {1178, num(groundsUnix)}}, "1.05 grounds");

    // Sums that do not add up, and a sign other than 1 or 3, are refused; nothing is stored.
    const int last = LastDocument();
    // The other sums still hold the values oneCall set, so only cash changes: 59 + 40 no longer
    // makes 100. oneCall then puts 60 back, so its refusal comes from sign 2.
    driver->SetSumm2(rub(59));
    EXPECT_EQ(driver->FNBuildCorrectionReceipt2(), emu::receipt::kResultBadParameters);
    EXPECT_EQ(oneCall(2, 0), emu::fn::kResultBadParameters);
    EXPECT_EQ(LastDocument(), last);

    // The oldest form: the total only, as cash.
    driver->SetSumm1(rub(12.5));
    driver->SetCheckType(1);
    ASSERT_EQ(driver->FNBuildCorrectionReceipt(), 0);
    nodes = Stored(driver->DocumentNumber(), &type);
    EXPECT_EQ(type, fn::kDocCorrectionReceipt);
    expectTags(nodes, {{1054, num(1)}, {1020, kop(1250)}, {1031, kop(1250)}, {1173, num(0)}}, "oldest correction");
}

TEST_F(FNReceipts, OpeningFormsAndWhatAPositionRefuses)
{
    // Both forms of each opening open the same kind of receipt.
    ASSERT_EQ(Open(2, &TZelmar::OpenCheckNDS20), 0);
    EXPECT_EQ(Add({.sign = 1, .price = 1, .vat = 1}), emu::receipt::kResultWrongOperation) << "a sale in a return";
    // Each refused position keeps sign 2 and changes one value: VAT 0 and 11, method 8, subject 28
    // and 34, or sign 5. Subjects 27 and 33 are accepted in the table above.
    const struct {
        const char *what;
        Position p;
    } refused[] = {
        {"VAT 0", {.sign = 2, .vat = 0}},
        {"VAT 11", {.sign = 2, .vat = 11}},
        {"method 8", {.sign = 2, .method = 8}},
        {"subject 28", {.sign = 2, .subject = 28}},
        {"subject 34", {.sign = 2, .subject = 34}},
        {"sign 5", {.sign = 5}},
    };
    for (const auto &r : refused)
        EXPECT_EQ(Add(r.p), emu::receipt::kResultBadParameters) << r.what;
    ASSERT_EQ(Add({.sign = 2, .price = 3, .vat = 1}), 0);
    // Cash is 0 and the second payment takes the whole 3.
    ASSERT_EQ(Close({0, 3}), 0);

    // A correction opened by the NDS20 form with sign 3; kind 0 is sent and no grounds, so 1174 is
    // absent.
    ASSERT_EQ(Open(3, &TZelmar::FNOpenCheckCorrectionNDS20), 0);
    ASSERT_EQ(Add({.sign = 3, .price = 3, .vat = 4}), 0);
    ASSERT_EQ(SendByte(false, 1173, 0), 0);
    ASSERT_EQ(Close({0, 3}), 0) << "cashless: the drawer has no cash to pay out";
    int type = 0;
    const QList<TlvNode> nodes = Stored(driver->DocumentNumber(), &type);
    EXPECT_EQ(type, fn::kDocCorrectionReceipt);
    expectTags(nodes, {{1054, num(3)}, {1173, num(0)}, {1174, kAbsent}}, "correction without grounds");
}

namespace {

// A receipt's lines on the paper, one by one.
QStringList PaperLines(const QString &paper) { return paper.split(QLatin1Char('\n')); }

bool HasLine(const QStringList &lines, const QRegularExpression &pattern)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return pattern.match(l).hasMatch(); });
}

} // namespace

// A position's measure of quantity and the fraction of a package it sells go into its 1059
// (from format 1.2 on) and onto the paper; the register refuses codes and fractions it has not.
TEST_F(FNReceipts, MeasureOfQuantityAndFractionsOfAPackage)
{
    // Writes the format into table 17, row 1, field 17 and checks that ffdVersion reads the same
    // value back, so a mismatched profile fails before any receipt.
    const auto setFfd = [&](int ffd) {
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { emu::writeCell(s, engine->profile(), 17, 1, 17, qint64(ffd)); }));
        EXPECT_EQ(WithStore<int>([&](emu::Store &s) { return fn::ffdVersion(s, engine->profile()); }), ffd);
    };
    // Builds the optional numerator and denominator pair a Position takes.
    const auto fraction = [](const char *numerator, const char *denominator) {
        return std::optional(std::pair(QString::fromUtf8(numerator), QString::fromUtf8(denominator)));
    };
    // Worked amounts: 1.5 × 100 = 150.00; a third of 99.99 is 33.33 and the quantity 7 is replaced
    // by 1; 4/4 of 12 is 12.00; an amount of 40 wins over half of 100; before format 1.2 the half
    // of 5 still gives 2.50, though 2108 and 1291 are absent.
    const struct {
        const char *what;
        int ffd;
        Position p;
        std::optional<int> sentMeasure; // 2108 sent by the caller for the position afterwards
        Expected item;                  // tags of the position's 1059
        std::optional<std::pair<int, int>> storedFraction; // 1293 and 1294 inside 1291
        const char *paper;              // a pattern of the position's printed lines
    } cases[] = {
        {"kilograms", fn::kFfd12, {.price = 100, .quantity = 1.5, .vat = 4, .measure = 11}, {},
         {{2108, num(11)}, {1023, text("1.5")}, {1043, kop(15000)}}, {}, "МЕРА КОЛИЧЕСТВА ПРЕДМЕТА РАСЧЕТА.*11"},
        {"pieces, the first measure", fn::kFfd12, {.price = 5, .vat = 4}, {}, {{2108, num(0)}}, {}, nullptr},
        {"other measure", fn::kFfd12, {.price = 5, .vat = 4, .measure = 255}, {}, {{2108, num(255)}}, {}, nullptr},
        {"a third of a package", fn::kFfd12, {.price = 99.99, .quantity = 7, .vat = 4, .fraction = fraction("1", "3")}, {},
         {{1023, text("1")}, {1043, kop(3333)}, {2108, num(0)}}, std::pair(1, 3), "^  1/3 X 99[.,]99"},
        {"a whole package as a fraction", fn::kFfd12, {.price = 12, .vat = 4, .fraction = fraction("4", "4")}, {},
         {{1023, text("1")}, {1043, kop(1200)}}, std::pair(4, 4), nullptr},
        {"a fraction with its amount given", fn::kFfd12,
         {.price = 100, .vat = 4, .amount = 40, .fraction = fraction("1", "2")}, {}, {{1043, kop(4000)}}, std::pair(1, 2), nullptr},
        {"the caller's own measure tag wins", fn::kFfd12, {.price = 5, .vat = 4, .measure = 11}, 41, {{2108, num(41)}}, {}, nullptr},
        {"no measure before format 1.2", fn::kFfd105, {.price = 5, .vat = 4, .measure = 11, .fraction = fraction("1", "2")}, {},
         {{2108, kAbsent}, {1291, kAbsent}, {1043, kop(250)}}, {}, nullptr},
    };
    for (const auto &c : cases) {
        setFfd(c.ffd);
        // TapeEnd marks where the paper stands, so Tape(since) returns only this receipt's lines.
        const qint64 since = TapeEnd();
        ASSERT_EQ(Open(1), 0) << c.what;
        ASSERT_EQ(Add(c.p), 0) << c.what;
        // The caller's 2108 is sent after the position's own measure; the check below makes sure
        // only one remains.
        if (c.sentMeasure) {
            ASSERT_EQ(SendByte(true, 2108, *c.sentMeasure), 0) << c.what;
        }
        ASSERT_EQ(Close({1000}), 0) << c.what;
        const QList<TlvNode> items = childrenWith(Stored(driver->DocumentNumber()), 1059);
        ASSERT_EQ(items.size(), 1) << c.what;
        expectTags(items[0].children, c.item, c.what);
        EXPECT_LE(childrenWith(items[0].children, 2108).size(), 1) << c.what << ": one measure per position";
        // 1291 must exist exactly when the case gives a fraction, holding numerator 1293 and
        // denominator 1294.
        const QList<TlvNode> fractions = childrenWith(items[0].children, 1291);
        ASSERT_EQ(fractions.size(), c.storedFraction ? 1 : 0) << c.what;
        if (c.storedFraction) {
            expectTags(fractions[0].children, {{1293, num(qulonglong(c.storedFraction->first))}, {1294, num(qulonglong(c.storedFraction->second))}},
                       c.what);
        }
        if (c.paper) {
            const QString paper = Tape(since);
            EXPECT_TRUE(HasLine(PaperLines(paper), QRegularExpression(QString::fromUtf8(c.paper)))) << c.what << "\n"
                                                                                                    << paper.toStdString();
        }
    }

    setFfd(fn::kFfd12);
    // Measures 1, 13, 84, 256 and -1 are refused while 0, 11, 41 and 255 pass above; fractions
    // fail on zero, on exceeding the package, on empty or signed text, on letters, and on 2^64,
    // one past what 64 bits hold.
    const struct {
        const char *what;
        Position p;
    } refused[] = {
        {"measure 1", {.measure = 1}},
        {"measure 13", {.measure = 13}},
        {"measure 84", {.measure = 84}},
        {"measure 256", {.measure = 256}},
        {"measure -1", {.measure = -1}},
        {"a numerator of 0", {.fraction = fraction("0", "2")}},
        {"a denominator of 0", {.fraction = fraction("1", "0")}},
        {"more than the package", {.fraction = fraction("3", "2")}},
        {"an empty numerator", {.fraction = fraction("", "2")}},
        {"a sign in the numerator", {.fraction = fraction("-1", "2")}},
        {"letters in the denominator", {.fraction = fraction("1", "2a")}},
        {"a denominator beyond 64 bits", {.fraction = fraction("1", "18446744073709551616")}},
    };
    // All refusals go into one open receipt, which is cancelled at the end.
    ASSERT_EQ(Open(1), 0);
    for (const auto &r : refused)
        EXPECT_EQ(Add(r.p), emu::receipt::kResultBadParameters) << r.what;
    ASSERT_EQ(driver->CheckSubTotal(), 0);
    EXPECT_EQ(driver->Summ1(), 0) << "a refused position adds nothing";
    ASSERT_EQ(driver->CancelCheck(), 0);
}

TEST_F(FNReceipts, LocalTagMethodsOfTheDriver)
{
    // Tag 1228 is described from the dictionary as type 7, up to 12 long.
    driver->SetTagNumber(1228);
    ASSERT_EQ(driver->FNGetTagDescription(), 0);
    EXPECT_EQ(driver->TagType(), 7);
    EXPECT_EQ(driver->TagValueLength(), 12);
    EXPECT_FALSE(driver->TagDescription().isEmpty());
    // An unknown number returns a nonzero code.
    driver->SetTagNumber(29999);
    EXPECT_NE(driver->FNGetTagDescription(), 0) << "a tag the dictionary does not know";

    driver->SetTagNumber(1212);
    driver->SetTagType(0);
    driver->SetTagValueInt(33);
    // GetTagAsTLV encodes the tag in the driver, and TLVDataHex shows the bytes as spaced
    // uppercase hex.
    ASSERT_EQ(driver->GetTagAsTLV(), 0);
    EXPECT_EQ(driver->TLVDataHex(), QStringLiteral("BC 04 01 00 21"));
    driver->SetTagNumber(1023);
    driver->SetTagType(11);
    driver->SetTagValueFVLND(1.5);
    driver->SetTagValueLength(0);
    ASSERT_EQ(driver->GetTagAsTLV(), 0);
    EXPECT_EQ(driver->TLVDataHex(), QStringLiteral("FF 03 02 00 01 0F"));
    // A one-byte tag type cannot hold 256, so encoding is refused.
    driver->SetTagType(0);
    driver->SetTagValueInt(256);
    EXPECT_NE(driver->GetTagAsTLV(), 0) << "a byte of 256";
}

// The print mask (settings table 17, row 1, field 12) decides which of the receipt's attributes
// its paper shows under the receipt's own lines.
TEST_F(FNReceipts, ThePrintMaskDecidesThePrintedAttributes)
{
    // Bits 3, 4 and 18 turn printing of sender address, buyer contact and buyer INN on; bit 9
    // turns the buyer's name off, which mask 0 prints.
    constexpr quint32 kSenderEmail = 1u << 3, kBuyerContact = 1u << 4, kNoBuyerName = 1u << 9, kBuyerInn = 1u << 18;
    const struct {
        quint32 mask;
        bool contact, email, name, inn;
    } cases[] = {
        {0, false, false, true, false},
        {kBuyerContact, true, false, true, false},
        {kSenderEmail | kNoBuyerName | kBuyerInn, false, true, false, true},
    };
    for (const auto &c : cases) {
        // The mask is written straight into the settings table before each receipt.
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { emu::writeCell(s, engine->profile(), 17, 1, 12, qint64(c.mask)); }));
        const qint64 since = TapeEnd();
        ASSERT_EQ(Open(1), 0);
        ASSERT_EQ(Add({.price = 1, .vat = 4}), 0);
        ASSERT_EQ(SendText(false, 1008, QStringLiteral("+79001234567")), 0);
        ASSERT_EQ(SendText(false, 1117, QStringLiteral("shop@example.com")), 0);
        // 1256 is a composite of 1227 (name) and 1228 (INN), sent at receipt level.
        driver->SetTagNumber(1256);
        ASSERT_EQ(driver->FNBeginSTLVTag(), 0);
        for (const auto &[number, value] : {std::pair{1227, QStringLiteral("Петров П.П.")}, std::pair{1228, QStringLiteral("500100732259")}}) {
            driver->SetTagNumber(number);
            driver->SetTagType(7);
            driver->SetTagValueStr(value);
            ASSERT_EQ(driver->FNAddTag(), 0);
        }
        driver->SetTagNumber(1256);
        ASSERT_EQ(driver->FNSendSTLVTag(), 0);
        ASSERT_EQ(Close({1}), 0);
        // Only this receipt's paper is searched for each attribute's text.
        const QString paper = Tape(since);
        EXPECT_EQ(paper.contains(QStringLiteral("+79001234567")), c.contact) << c.mask;
        EXPECT_EQ(paper.contains(QStringLiteral("shop@example.com")), c.email) << c.mask;
        EXPECT_EQ(paper.contains(QStringLiteral("Петров П.П.")), c.name) << c.mask;
        EXPECT_EQ(paper.contains(QStringLiteral("500100732259")), c.inn) << c.mask;
    }
}


// Each "do not print" bit of the print mask keeps its own lines off the receipt's paper and
// leaves the others there.
TEST_F(FNReceipts, EachDoNotPrintBitKeepsItsLinesOffThePaper)
{
    // Each bit's pattern names lines only that bit removes; all patterns must match the full
    // receipt.
    const struct {
        int bit;
        const char *lines; // a pattern of the lines it keeps off
    } cases[] = {
        {7, "^СУММА НДС 22%"},                             // the receipt's VAT sums
        {8, "^  .*НДС 22%$"},                              // the position's VAT rate beside its department
        {10, "ПРИЗНАК АГЕНТА ПО ПРЕДМЕТУ РАСЧЕТА|ДАННЫЕ АГЕНТА|\\+79990000001"},
        {11, "ДАННЫЕ ПОСТАВЩИКА|ИНН ПОСТАВЩИКА|ООО Поставщик|7701234567"},
        {12, "СУММА АКЦИЗА"},
        {13, "КОД СТРАНЫ ПРОИСХОЖДЕНИЯ ТОВАРА"},
        {15, "РЕЗУЛЬТАТ ПРОВЕРКИ СВЕДЕНИЙ О ТОВАРЕ"},
        {17, "МЕРА КОЛИЧЕСТВА ПРЕДМЕТА РАСЧЕТА"},
    };
    // Builds one receipt carrying every attribute the patterns look for, under the given mask, and
    // returns its paper lines.
    const auto receipt = [&](quint32 mask) {
        EXPECT_TRUE(engine->transact([&](emu::Store &s) { emu::writeCell(s, engine->profile(), 17, 1, 12, qint64(mask)); }));
        const qint64 since = TapeEnd();
        EXPECT_EQ(Open(1), 0);
        // A price of 122 at VAT 1 gives 122 × 22/122 = 22.00 of VAT, so the 22% lines appear.
        EXPECT_EQ(Add({.price = 122, .vat = 1}), 0);
        EXPECT_EQ(SendByte(true, 1222, 0x04), 0);
        const auto composite = [&](int number, std::initializer_list<std::pair<int, QString>> parts) {
            driver->SetTagNumber(number);
            EXPECT_EQ(driver->FNBeginSTLVTag(), 0);
            for (const auto &[part, value] : parts) {
                driver->SetTagNumber(part);
                driver->SetTagType(7);
                driver->SetTagValueStr(value);
                EXPECT_EQ(driver->FNAddTag(), 0);
            }
            driver->SetTagNumber(number);
            EXPECT_EQ(driver->FNSendSTLVTagOperation(), 0);
        };
        composite(1223, {{1073, QStringLiteral("+79990000001")}});
        composite(1224, {{1171, QStringLiteral("+78880000001")}, {1225, QStringLiteral("ООО Поставщик")}});
        EXPECT_EQ(SendText(true, 1226, QStringLiteral("7701234567")), 0);
        EXPECT_EQ(SendTag(true, 1229, 3, [](TZelmar &d) {
                      d.SetTagValueVLN(QStringLiteral("1500"));
                      d.SetTagValueLength(6);
                  }),
                  0);
        EXPECT_EQ(SendText(true, 1230, QStringLiteral("156")), 0);
        EXPECT_EQ(SendByte(true, 2106, 0x0F), 0);
        EXPECT_EQ(SendByte(true, 2108, 11), 0);
        EXPECT_EQ(Close({122}), 0);
        return PaperLines(Tape(since));
    };
    // With mask 0 every pattern must match; otherwise their absence under a bit would prove
    // nothing.
    const QStringList all = receipt(0);
    for (const auto &c : cases)
        EXPECT_TRUE(HasLine(all, QRegularExpression(QString::fromUtf8(c.lines)))) << c.bit << "\n" << all.join(u'\n').toStdString();
    // Each single-bit mask must remove its own lines and keep every other case's lines.
    for (const auto &c : cases) {
        const QStringList paper = receipt(1u << c.bit);
        for (const auto &other : cases)
            EXPECT_EQ(HasLine(paper, QRegularExpression(QString::fromUtf8(other.lines))), other.bit != c.bit)
                << "bit " << c.bit << ", lines of bit " << other.bit;
    }
}
