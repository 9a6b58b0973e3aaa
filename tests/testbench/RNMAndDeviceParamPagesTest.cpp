// Pages "РНМ", "Необнуляемые суммы" and "Минимизация ЭФ".
#include "emulator/engine/FiscalDocumentBuilder.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/Tables.h"
#include "testbench/pages/fiscal_storage/fmuMinimizeEF.h"
#include "testbench/pages/fiscal_storage/fmuNonClearableSumm.h"
#include "testbench/pages/fiscal_storage/fmuRNM.h"
#include "tests/testbench/PageOnRegister.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

namespace fn = emu::fn;

namespace {

// Unlike the print pages' Click, this helper does not check that the button is enabled before
// clicking.
template <class P> void ClickOn(P &page, const char *name)
{
    auto *b = page.template findChild<QPushButton *>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

class RNMPage : public PageOnRegister {};

TEST_F(RNMPage, TheNumberAndItsCheckValue)
{
    TfmRNM page;
    // A null rnm means the exact value is not fixed: only the zero-padded prefix and the
    // 16-character length are checked.
    struct Case {
        const char *number, *inn, *serial, *rnm;
    };
    const Case cases[] = {
        {"1", "7712345678", "12345", "0000000001016129"},
        {"", "7712345678", "12345", nullptr},
    };
    for (const Case &c : cases) {
        page.edtNumber->setText(QString::fromLatin1(c.number));
        page.edtINN->setText(QString::fromLatin1(c.inn));
        page.edtSerial->setText(QString::fromLatin1(c.serial));
        engine->clearCallLog();
        ClickOn(page, "btnGenerateRNM");
        if (c.rnm) {
            // Number 1 becomes ten digits, "0000000001", followed by six digits derived from the
            // number, INN and serial.
            EXPECT_EQ(page.edtRNM->text(), QString::fromLatin1(c.rnm));
        } else {
            // An empty number is taken as ten zeros.
            EXPECT_TRUE(page.edtRNM->text().startsWith(QStringLiteral("0000000000")));
            EXPECT_EQ(page.edtRNM->text().size(), 16);
        }
        // The number is computed on the page; no driver method is called.
        EXPECT_TRUE(engine->callLog().isEmpty()) << "no driver call";
    }
    EXPECT_EQ(page.edtNumber->maxLength(), 10);
    EXPECT_EQ(page.edtSerial->maxLength(), 20);
    EXPECT_EQ(page.edtINN->maxLength(), 12);
    ClickOn(page, "btnReadSerial");
    // Read serial fills the field with the serial number from the emulator profile's identity.
    EXPECT_EQ(page.edtSerial->text(), engine->profile().identity.value("serialNumber").toString());
}

class DeviceParamPages : public PageOnRegister {
protected:
    // Writes a receipt straight into the emulated storage inside one transaction, with no driver
    // involved. rc stays -1 if the transaction never runs the lambda.
    int Build(const fn::Receipt &r)
    {
        int rc = -1;
        engine->transact([&](emu::Store &s) { rc = fn::buildReceipt(s, engine->profile(), r, nullptr); });
        return rc;
    }
    // Builds an expected amount with the system locale's decimal point, so the expected text
    // matches under any locale.
    static QString A(const QString &whole, const QString &cents) { return whole + QLocale::system().decimalPoint() + cents; }
};

TEST_F(DeviceParamPages, NonResettableTotalsPlainAndByType)
{
    Register();
    ASSERT_EQ(Driver()->OpenSession(), 0);
    fn::Receipt income;
    income.operationType = 1;
    // Amounts are in ten-thousandths: 1234500 shows as 123.45, cash 234500 as 23.45 and cashless
    // 1000000 as 100.00.
    income.total = 1234500;
    income.cash = 234500;
    income.cashless = 1000000;
    ASSERT_EQ(Build(income), 0);
    fn::Receipt correction = income;
    correction.docType = fn::kDocCorrectionReceipt;
    correction.operationType = 3;
    // Operation type 3 with 70000 shows as 7.00 under "Коррекция расхода".
    correction.total = correction.cash = 70000;
    correction.cashless = 0;
    ASSERT_EQ(Build(correction), 0);

    TfmNonClearableSumm page;
    ClickOn(page, "btnGetNonClearableSumm");
    // The plain totals show only the income's 123.45; the correction receipt does not appear in
    // them.
    ExpectLines(Lines(page.Memo), {QStringLiteral("Приход: ") + A("123", "45"), QStringLiteral("Возврат прихода: ") + A("0", "00"),
                                   QStringLiteral("Расход: ") + A("0", "00"), QStringLiteral("Возврат расхода: ") + A("0", "00")});
    page.cbCheckType->setCurrentIndex(4);
    ClickOn(page, "btnGetNonClearableSummEx");
    ExpectLines(Lines(page.Memo), {QStringLiteral("Необн. суммы коррекции:"), QStringLiteral("Коррекция прихода         : ") + A("0", "00"),
                                   QStringLiteral("Коррекция возврата прихода: ") + A("0", "00"),
                                   QStringLiteral("Коррекция расхода         : ") + A("7", "00"),
                                   QStringLiteral("Коррекция возврата расхода: ") + A("0", "00")});
    page.cbCheckType->setCurrentIndex(0);
    ClickOn(page, "btnGetNonClearableSummEx");
    const QStringList one = Lines(page.Memo);
    // A header, sixteen "Summ" lines, a dash line and "Total" make 19 lines.
    ASSERT_EQ(one.size(), 19);
    EXPECT_EQ(one[0], QStringLiteral("Необн. суммы прихода:"));
    EXPECT_EQ(one[1], QStringLiteral("Summ1 : ") + A("123", "45"));
    EXPECT_EQ(one[2], QStringLiteral("Summ2 : ") + A("23", "45"));
    EXPECT_EQ(one[3], QStringLiteral("Summ3 : ") + A("100", "00"));
    EXPECT_EQ(one[10], QStringLiteral("Summ10: ") + A("0", "00"));
    EXPECT_EQ(one[17], QString(25, QLatin1Char('-')));
    // Total adds up every Summ line: 123.45 + 23.45 + 100.00 = 246.90.
    EXPECT_EQ(one[18], QStringLiteral("Total : ") + A("246", "90"));

    ClickOn(page, "btnGetAllNonClearableSummEx");
    const QStringList all = Lines(page.Memo);
    // "All" prints four blocks of 20 lines: the 19 lines of one type plus a closing dash line.
    ASSERT_EQ(all.size(), 4 * 20);
    for (int block = 0; block < 4; ++block) {
        EXPECT_TRUE(all[block * 20 + 18].startsWith(QStringLiteral("Total : "))) << block;
        EXPECT_EQ(all[block * 20 + 19], QString(25, QLatin1Char('-'))) << block;
    }
    EXPECT_EQ(all[20], QStringLiteral("Необн. суммы возврата прихода:"));
    // The memo is scrolled back to its first line and does not wrap.
    EXPECT_EQ(page.Memo->textCursor().position(), 0) << "the view starts at the first line";
    EXPECT_EQ(page.Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST(AmountText, TwoDecimalsExactly)
{
    const QString p = QLocale::system().decimalPoint();
    // Values are ten-thousandths rounded to two decimals: 1234550 is 123.4550, which becomes
    // 123.46.
    EXPECT_EQ(AmountText(1234550), QStringLiteral("123") + p + QStringLiteral("46"));
    // Small negative values keep the sign and the leading zero: -500 is -0.05.
    EXPECT_EQ(AmountText(-500), QStringLiteral("-0") + p + QStringLiteral("05"));
    EXPECT_EQ(AmountText(-15000), QStringLiteral("-1") + p + QStringLiteral("50"));
    // A value past 32 bits is printed in full, with no grouping separator.
    EXPECT_EQ(AmountText(109951162770000LL), QStringLiteral("10995116277") + p + QStringLiteral("00")) << "no thousands separator";
}

TEST_F(DeviceParamPages, TheMinimisationMaskReadAndWritten)
{
    TfmMinimizeEF page;
    int rc = -1;
    // Table 17, row 1, field 28 is set to 4097 = 4096 + 1, so bits 0 and 12 should come out
    // checked.
    engine->transact([&](emu::Store &s) { rc = emu::writeCell(s, engine->profile(), 17, 1, 28, 4097); });
    ASSERT_EQ(rc, 0);
    int clicks = 0;
    for (const auto &[box, bit] : page.Boxes)
        QObject::connect(box, &QCheckBox::clicked, [&clicks] { ++clicks; });
    ClickOn(page, "btnRead");
    EXPECT_EQ(page.edtValue->text(), QStringLiteral("4097"));
    QList<int> checked;
    for (const auto &[box, bit] : page.Boxes)
        if (box->isChecked())
            checked << bit;
    EXPECT_EQ(checked, QList<int>({0, 12}));
    EXPECT_EQ(clicks, 0) << "reading runs no click handling";

    page.findChild<QCheckBox *>(QStringLiteral("chbBit5"))->click();
    // Clicking bit 5 adds 32 to the value at once: 4097 | 32 = 4129.
    EXPECT_EQ(page.edtValue->text(), QString::number(4097 | 32));
    ClickOn(page, "btnWrite");
    QVariant stored;
    engine->transact([&](emu::Store &s) { stored = emu::readCell(s, engine->profile(), 17, 1, 28); });
    // Write stores the edited value back into the same table cell.
    EXPECT_EQ(stored.toLongLong(), 4097 | 32);
    EXPECT_EQ(page.findChild<QCheckBox *>(QStringLiteral("chbBit0"))->text(),
              QStringLiteral("Не формировать тег 1048  \"Наименование пользователя\""));
    EXPECT_EQ(page.findChild<QCheckBox *>(QStringLiteral("chbBit12"))->text(),
              QStringLiteral("Формировать тег 1200 \"Сумма НДС за предмет расчета\""));
}

} // namespace
