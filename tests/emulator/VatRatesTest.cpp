// The VAT of fiscal-storage receipts at the rates of the day: each of the driver's ten tax numbers
// is computed at its rate, written with the format's code of that rate (1199) in formats 1.05,
// 1.1 and 1.2, summed into the receipt's tag of the rate, booked in the register's counters and
// printed under its name; the documents are read through the driver and decoded by the tests'
// own reader of the format.
#include "emulator/engine/FiscalDocumentBuilder.h"
#include "emulator/engine/Tables.h"
#include "tests/emulator/FNReceiptOnRegister.h"
#include "tests/emulator/FormatReader.h"

#include <QRegularExpression>

namespace {

namespace fn = emu::fn;
using format_reader::Tag;

// Every tag of a receipt's sum by rate.
constexpr int kRateSumTags[] = {1102, 1103, 1104, 1105, 1106, 1107, 1120, 1121, 1122, 1123};

// The cash register of a sale's VAT at the driver's tax number.
int saleVatRegister(int tax) { return tax <= 8 ? 156 + 4 * (tax - 1) : 229 + 4 * (tax - 9); }

class VatRates : public FNReceipts {
public:
    void SetUp() override
    {
        FNReceipts::SetUp();
        SetClock(QDateTime(QDate(2026, 2, 10), QTime(10, 0, 0)));
    }

    void SetFfd(int ffd)
    {
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { emu::writeCell(s, engine->profile(), 17, 1, 17, qint64(ffd)); }));
    }

    QList<Tag> ReadDocument(int number) { return format_reader::readDocument(*driver, number); }

    QString DocumentText(int number)
    {
        driver->SetRequestDocumentType(0);
        driver->SetShowTagNumber(false);
        driver->SetDocumentNumber(number);
        EXPECT_EQ(driver->FNGetDocumentAsString(), 0);
        return driver->StringForPrinting();
    }

    // A receipt of the positions paid in cash; its document number.
    int Receipt(const std::vector<Position> &positions, const std::function<void()> &beforeClose = {})
    {
        EXPECT_EQ(Open(1), 0);
        double total = 0;
        for (const Position &p : positions) {
            EXPECT_EQ(Add(p), 0) << p.vat;
            total += p.amount ? *p.amount : p.price * p.quantity;
        }
        Pay({total + 1});
        driver->SetRoundingSumm(0);
        driver->SetTaxType(0);
        driver->SetAddTaxesEnabled(false);
        for (auto set : {&TZelmar::SetTaxValue1, &TZelmar::SetTaxValue2, &TZelmar::SetTaxValue3, &TZelmar::SetTaxValue4,
                         &TZelmar::SetTaxValue5, &TZelmar::SetTaxValue6, &TZelmar::SetTaxValue7, &TZelmar::SetTaxValue8,
                         &TZelmar::SetTaxValue9, &TZelmar::SetTaxValue10})
            ((*driver).*set)(0);
        if (beforeClose)
            beforeClose();
        EXPECT_EQ(driver->FNCloseCheckEx(), 0);
        return driver->DocumentNumber();
    }
};

QString Kopecks(quint64 k) { return QStringLiteral("%1.%2").arg(k / 100).arg(k % 100, 2, 10, QLatin1Char('0')); }

bool HasLine(const QString &paper, const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::MultilineOption).match(paper).hasMatch();
}

} // namespace

// One position of 246.90 at each rate, in each format: the position's rate code and tax, the
// receipt's sum in the tag of its rate (the amount for 0 % and without VAT) and in no other,
// the register's VAT counter of the rate, the printed sum line, and the document's text naming
// the rate again from its code.
TEST_F(VatRates, EachTaxNumberIsItsRateInTheDocumentTheCountersAndOnThePaper)
{
    const struct {
        int tax;
        const char *name;
        int formatCode;
        int sumTag;
        quint64 itemVat;   // kopecks
        quint64 receiptSum;
    } rates[] = {
        {1, "НДС 22%", 1, 1102, 4452, 4452},     {2, "НДС 10%", 2, 1103, 2245, 2245},
        {3, "НДС 0%", 5, 1104, 0, 24690},        {4, "БЕЗ НДС", 6, 1105, 0, 24690},
        {5, "НДС 22/122", 3, 1106, 4452, 4452},  {6, "НДС 10/110", 4, 1107, 2245, 2245},
        {7, "НДС 5%", 7, 1120, 1176, 1176},      {8, "НДС 7%", 8, 1121, 1615, 1615},
        {9, "НДС 5/105", 9, 1122, 1176, 1176},   {10, "НДС 7/107", 10, 1123, 1615, 1615},
    };
    for (int ffd : {fn::kFfd105, fn::kFfd11, fn::kFfd12}) {
        SetFfd(ffd);
        for (const auto &r : rates) {
            const std::string what = std::string(r.name) + ", format " + std::to_string(ffd);
            const qint64 since = TapeEnd();
            const qint64 counterBefore = CashReg(saleVatRegister(r.tax));
            const int number = Receipt({{.price = 246.90, .vat = r.tax}});
            const QList<Tag> doc = ReadDocument(number);
            const QList<Tag> items = format_reader::all(doc, 1059);
            ASSERT_EQ(items.size(), 1) << what;
            const Tag *code = items[0].find(1199);
            ASSERT_NE(code, nullptr) << what;
            EXPECT_EQ(code->integer(), quint64(r.formatCode)) << what;
            const Tag *itemVat = items[0].find(1200);
            if (ffd >= fn::kFfd12) {
                ASSERT_NE(itemVat, nullptr) << what << ": format 1.2 names each position's tax";
                EXPECT_EQ(itemVat->integer(), r.itemVat) << what;
            } else {
                EXPECT_EQ(itemVat, nullptr) << what << ": the older formats leave it to the minimisation";
            }
            for (int tag : kRateSumTags) {
                const Tag *sum = format_reader::find(doc, tag);
                if (tag == r.sumTag) {
                    ASSERT_NE(sum, nullptr) << what;
                    EXPECT_EQ(sum->integer(), r.receiptSum) << what;
                } else {
                    EXPECT_EQ(sum, nullptr) << what << ": tag " << tag;
                }
            }
            EXPECT_EQ(CashReg(saleVatRegister(r.tax)) - counterBefore, qint64(r.receiptSum) * 100) << what;
            const QString name = QString::fromUtf8(r.name);
            EXPECT_TRUE(HasLine(Tape(since), QStringLiteral("^СУММА %1 +=%2$").arg(QRegularExpression::escape(name), Kopecks(r.receiptSum))))
                << what << "\n" << Tape(since).toStdString();
            EXPECT_TRUE(DocumentText(number).contains(QStringLiteral("ставка НДС: ") + name)) << what;
        }
    }
}

// Each position's tax is rounded to the kopeck on its own, half away from zero, from the exact
// fraction of its amount; the receipt's sum at a rate is the sum of its positions' taxes, so
// the receipt says what its positions say. A tax the caller gives for a position or for the
// receipt stands; those of 5 % and 7 % only with AddTaxesEnabled.
TEST_F(VatRates, ReceiptSumsAreTheSumsOfThePositionsExactTaxes)
{
    SetFfd(fn::kFfd12);
    const struct {
        const char *what;
        std::vector<Position> positions;
        std::function<void()> beforeClose;
        std::map<int, quint64> sums;     // receipt's tag -> kopecks
        std::vector<quint64> itemVats;   // 1200 of each position
    } cases[] = {
        {"three positions of 0.10 at 22/122: 0.02 each, not 0.05 of their 0.30",
         {{.price = 0.10, .vat = 5}, {.price = 0.10, .vat = 5}, {.price = 0.10, .vat = 5}}, {}, {{1106, 6}}, {2, 2, 2}},
         // 0.84 × 7/107 = 0.054953...: 0.05 to the kopeck, not 0.06 by way of 0.0550.
        {"0.84 at 7/107", {{.price = 0.84, .vat = 10}}, {}, {{1123, 5}}, {5}},
        {"a quantity of 1.5 of 33.33 at 22%: 49.995 is 50.00, tax 9.02", {{.price = 33.33, .quantity = 1.5, .vat = 1}}, {},
         {{1102, 902}}, {902}},
        {"two rates in one receipt", {{.price = 100, .vat = 1}, {.price = 50, .vat = 7}, {.price = 10, .vat = 4}}, {},
         {{1102, 1803}, {1120, 238}, {1105, 1000}}, {1803, 238, 0}},
        {"a position's tax given", {{.price = 100, .vat = 1, .tax = 18.04}, {.price = 100, .vat = 1}}, {}, {{1102, 3607}},
         {1804, 1803}},
        {"the receipt's 5 % sum given with AddTaxesEnabled", {{.price = 100, .vat = 7}},
         [this] {
             driver->SetAddTaxesEnabled(true);
             driver->SetTaxValue7(rub(4.77));
         },
         {{1120, 477}}, {476}},
        {"the receipt's 5 % sum without AddTaxesEnabled is not taken", {{.price = 100, .vat = 7}},
         [this] { driver->SetTaxValue7(rub(4.77)); }, {{1120, 476}}, {476}},
    };
    for (const auto &c : cases) {
        const QList<Tag> doc = ReadDocument(Receipt(c.positions, c.beforeClose));
        for (const auto &[tag, kopecks] : c.sums) {
            const Tag *sum = format_reader::find(doc, tag);
            ASSERT_NE(sum, nullptr) << c.what << ": tag " << tag;
            EXPECT_EQ(sum->integer(), kopecks) << c.what << ": tag " << tag;
        }
        const QList<Tag> items = format_reader::all(doc, 1059);
        ASSERT_EQ(items.size(), qsizetype(c.itemVats.size())) << c.what;
        for (size_t i = 0; i < c.itemVats.size(); ++i) {
            const Tag *vat = items[qsizetype(i)].find(1200);
            ASSERT_NE(vat, nullptr) << c.what << ", position " << i + 1;
            EXPECT_EQ(vat->integer(), c.itemVats[i]) << c.what << ", position " << i + 1;
        }
    }
}

// The factory's tax table names the rates of the day, and the older receipts' tax groups take
// their rates from it.
TEST_F(VatRates, TheFactoryTaxTableHasTheStandardRateOf22Percent)
{
    const struct {
        int row;
        qint64 rate;
        const char *name;
    } rows[] = {{1, 2200, "НДС 22%"}, {2, 1000, "НДС 10%"}, {3, 0, "НДС 0%"}, {4, 0, "БЕЗ НДС"}, {5, 500, "НДС 5%"}, {6, 700, "НДС 7%"}};
    driver->SetPassword(kSysAdminPassword);
    for (const auto &r : rows) {
        driver->SetTableNumber(6);
        driver->SetRowNumber(r.row);
        driver->SetFieldNumber(1);
        ASSERT_EQ(driver->ReadTable(), 0);
        EXPECT_EQ(driver->ValueOfFieldInteger(), r.rate) << r.row;
        driver->SetFieldNumber(2);
        ASSERT_EQ(driver->ReadTable(), 0);
        EXPECT_EQ(driver->ValueOfFieldString(), QString::fromUtf8(r.name)) << r.row;
    }

    // A sale of 122.00 on tax group 1: 22.00 of it is the tax.
    driver->SetPassword(kCashier);
    const qint64 since = TapeEnd();
    ASSERT_EQ(Item(&TZelmar::Sale, 122, 1, 1, 1), 0);
    Pay({122});
    ASSERT_EQ(driver->CloseCheck(), 0);
    EXPECT_TRUE(HasLine(Tape(since), QStringLiteral("^НДС 22% +=22\\.00$"))) << Tape(since).toStdString();
    const QList<Tag> doc = ReadDocument(LastDocument());
    const Tag *sum = format_reader::find(doc, 1102);
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->integer(), 2200u);
}
