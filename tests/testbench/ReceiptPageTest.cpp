// Page "Регистрация (устаревш.)" and its extra-payment dialog on the virtual register: what each
// button writes and calls, what it shows, the field errors, the correction captions.
#include "common/RegistryStore.h"
#include "testbench/pages/receipts/fmuExPayments.h"
#include "testbench/pages/receipts/fmuReceipt.h"
#include "tests/testbench/PageOnRegister.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>

namespace {

// Converts roubles to the register's amount unit of ten-thousandths, rounding half away from zero.
// For example, rub(55.5) gives 555000, and rub(1000.56) gives 10005600 even when the product comes
// out a hair below, because 0.5 is added before the cast truncates.
constexpr qint64 rub(double roubles) { return qint64(roubles * 10000 + (roubles < 0 ? -0.5 : 0.5)); }

// Each test gets a new TfmReceipt. It is built only after the base setup, a clear of the bench
// settings and Register(), because the page's payment dialog reads values stored in the bench
// settings when it is created (see AnInvalidStoredPaymentNeverStopsTheBenchAndOKNamesIt).
class ReceiptPage : public PageOnRegister {
protected:
    void SetUp() override
    {
        PageOnRegister::SetUp();
        ClearBenchSettings();
        Register();
        page = std::make_unique<TfmReceipt>();
    }
    void TearDown() override
    {
        // The page is destroyed before the base teardown, so anything its dialogs store when they
        // go is written while the fixture still stands.
        page.reset();
        PageOnRegister::TearDown();
    }
    void Click(const char *name)
    {
        // The button is looked up by object name. An ASSERT inside a void helper returns only from
        // the helper, so a missing button fails the test but does not stop the caller's next line.
        auto *b = page->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    // The inputs the register received with the last call of a method.
    QVariantMap LastInputs(const QString &method) const
    {
        // The log is walked from its end, so the newest call of the method wins. A method never
        // called gives an empty map, whose value() then reads as 0 or an empty string.
        const auto log = engine->callLog();
        for (auto it = log.crbegin(); it != log.crend(); ++it)
            if (it->method == method)
                return it->inputs;
        return {};
    }
    int Mode()
    {
        // ECRMode is read only after a fresh short status request, and that request itself must
        // succeed.
        EXPECT_EQ(Driver()->GetShortECRStatus(), 0);
        return Driver()->ECRMode();
    }

    std::unique_ptr<TfmReceipt> page;
};

TEST_F(ReceiptPage, AReceiptThroughTheButtons)
{
    page->edtName->setText(QStringLiteral("Кефир"));
    page->edtPrice->setText(QStringLiteral("55,5"));
    page->edtQuantity->setText(QStringLiteral("2"));
    page->cbTax1->setCurrentIndex(1);
    page->edtString->setText(QStringLiteral("Строка закрытия"));
    Click("btnSale");
    const QVariantMap sale = LastInputs(QStringLiteral("Sale"));
    // "55,5" with a decimal comma arrives as 555000. Quantity and tax are sent as typed, and the
    // item text comes from Название, not from Строка.
    EXPECT_EQ(sale.value(QStringLiteral("Price")).toLongLong(), rub(55.5));
    EXPECT_EQ(sale.value(QStringLiteral("Quantity")).toDouble(), 2.0);
    EXPECT_EQ(sale.value(QStringLiteral("Tax1")).toInt(), 1);
    EXPECT_EQ(sale.value(QStringLiteral("StringForPrinting")).toString(), QStringLiteral("Кефир")) << "items take Название";
    EXPECT_EQ(Mode(), 8);

    // The subtotal shows the register's total, not the page's Сумма1, and writes nothing.
    page->edtSumm1->setText(QStringLiteral("999"));
    // This driver-side Summ1 of 777 and the page's 999 must both be ignored. The subtotal shows
    // 111, that is 55.5 × 2.
    Driver()->SetSumm1(rub(777));
    Click("btnSubTotal");
    EXPECT_EQ(page->edtSubTotal->text(), Driver()->AmountToStr(rub(111)));

    page->edtSumm1->setText(QStringLiteral("200"));
    Click("btnCloseCheck");
    // The change is 200 paid minus 111 due, which gives 89.
    EXPECT_EQ(page->edtChange->text(), Driver()->AmountToStr(rub(89)));
    EXPECT_EQ(LastInputs(QStringLiteral("CloseCheck")).value(QStringLiteral("StringForPrinting")).toString(),
              QStringLiteral("Строка закрытия"));
    EXPECT_EQ(Mode(), 2);

    // Failures empty the output fields.
    Click("btnSubTotal");
    EXPECT_TRUE(page->edtSubTotal->text().isEmpty());
    Click("btnCloseCheckWithKPK");
    EXPECT_TRUE(page->edtChange->text().isEmpty());
    EXPECT_TRUE(page->edtKPK->text().isEmpty());
    EXPECT_TRUE(boxes.Boxes.empty()) << "a register's refusal shows in the result panel, not in a box";
}

TEST_F(ReceiptPage, TheCloseWithTheControlCodeShowsIt)
{
    // A sale with the page's default fields comes to 100.00, which Summ1 covers exactly, so the
    // change is 0.
    Click("btnSale");
    page->edtSumm1->setText(QStringLiteral("100"));
    Click("btnCloseCheckWithKPK");
    EXPECT_FALSE(page->edtKPK->text().isEmpty());
    EXPECT_EQ(page->edtKPK->text(), Driver()->KPKStr());
    EXPECT_EQ(page->edtChange->text(), Driver()->AmountToStr(0));
}

TEST_F(ReceiptPage, WhatTheClosingsAndTheExciseOperationWrite)
{
    // The closing with absolute discount and charge writes neither taxes nor a text.
    Click("btnSale");
    // Tax1 and StringForPrinting are set on the driver first; the values still being there
    // afterwards shows the closing wrote neither.
    Driver()->SetTax1(5);
    Driver()->SetStringForPrinting(QStringLiteral("оставить"));
    page->edtSumm1->setText(QStringLiteral("90"));
    page->edtDiscountValue->setText(QStringLiteral("15"));
    page->edtChargeValue->setText(QStringLiteral("5"));
    Click("btnCloseCheckBel");
    EXPECT_EQ(Driver()->Tax1(), 5);
    EXPECT_EQ(Driver()->StringForPrinting(), QStringLiteral("оставить"));
    // The sale of 100 less a discount of 15 plus a charge of 5 comes to 90, which is paid exactly,
    // so the change is 0.
    EXPECT_EQ(page->edtChange->text(), Driver()->AmountToStr(0));
    EXPECT_EQ(Mode(), 2);

    // The excise operation takes its text from Строка:, with the operation type and barcode.
    page->edtString->setText(QStringLiteral("Акцизный товар"));
    page->edtBarCode->setText(QStringLiteral("4600000000001"));
    page->cbOperationType->setCurrentIndex(0);
    Click("btnExcisableOperation");
    const QVariantMap excise = LastInputs(QStringLiteral("ExcisableOperation"));
    EXPECT_EQ(excise.value(QStringLiteral("StringForPrinting")).toString(), QStringLiteral("Акцизный товар"));
    EXPECT_EQ(excise.value(QStringLiteral("BarCode")).toString(), QStringLiteral("4600000000001"));
    EXPECT_EQ(excise.value(QStringLiteral("OperationType")).toInt(), 0);
    // The combo box index is not the value sent: index 0 goes out as 0, but index 4 goes out as
    // 16.
    page->cbOperationType->setCurrentIndex(4);
    Click("btnExcisableOperation");
    EXPECT_EQ(LastInputs(QStringLiteral("ExcisableOperation")).value(QStringLiteral("OperationType")).toInt(), 16);

    // Both cancels reset the operation block's first line, also when there is nothing to cancel.
    Click("btnCancelCheck");
    EXPECT_EQ(Mode(), 2);
    // Setting the first line to 7 before each cancel shows that both buttons reset it to 0, even
    // though the register refuses the cancel itself.
    Driver()->SetOperationBlockFirstString(7);
    Click("btnCancelCheck");
    EXPECT_NE(Driver()->ResultCode(), 0);
    EXPECT_EQ(Driver()->OperationBlockFirstString(), 0);
    Driver()->SetOperationBlockFirstString(7);
    Click("btnSysAdminCancelCheck");
    EXPECT_EQ(Driver()->OperationBlockFirstString(), 0);
}

TEST_F(ReceiptPage, CashCopyAndTheOtherButtons)
{
    // The cash-out of 30 follows a cash-in of 100 in the same test.
    page->edtSumm1->setText(QStringLiteral("100"));
    Click("btnCashIn");
    EXPECT_EQ(Driver()->ResultCode(), 0);
    page->edtSumm1->setText(QStringLiteral("30"));
    Click("btnCashOut");
    EXPECT_EQ(Driver()->ResultCode(), 0);
    Click("btnRepeatDocument");
    EXPECT_EQ(Driver()->ResultCode(), 0);
    Click("btnBeep");
    EXPECT_EQ(Driver()->ResultCode(), 0);
    page->cbCheckType->setCurrentIndex(2);
    Click("btnOpenCheck");
    // The check type is sent as the combo box index.
    EXPECT_EQ(LastInputs(QStringLiteral("OpenCheck")).value(QStringLiteral("CheckType")).toInt(), 2);
    EXPECT_EQ(Mode(), 8);
    // These buttons run inside the receipt opened just above. Each must get a result code other
    // than 55, whatever other refusal it meets.
    for (const char *name : {"btnSaleEx", "btnBuy", "btnReturnBuy", "btnCharge", "btnDiscount", "btnStorno",
                             "btnStornoCharge", "btnStornoDiscount", "btnContinuePrint"}) {
        Click(name);
        EXPECT_NE(Driver()->ResultCode(), 55) << name << ": the register carries out every method the page calls";
    }
    Click("btnReturnSale");
    EXPECT_EQ(Driver()->ResultCode(), 0);
}

TEST_F(ReceiptPage, FieldErrorsStopBeforeTheRegisterIsAsked)
{
    // Each case puts one bad value into one field, then checks the results. Exactly one box must
    // name the bad text or the quoted property, the method must never reach the register, and
    // every button must be enabled again afterwards.
    const struct {
        const char *name;
        std::function<void(TfmReceipt &)> set;
        const char *button;
        const char *method;
        QString message; // a part of the error's text
    } cases[] = {
        {"quantity not a number", [](TfmReceipt &p) { p.edtQuantity->setText(QStringLiteral("nan")); }, "btnSale", "Sale",
         QStringLiteral("nan")},
        {"price below the least amount", [](TfmReceipt &p) { p.edtPrice->setText(QStringLiteral("-10995116278")); },
         "btnSale", "Sale", QStringLiteral("\"Price\"")},
        {"department beyond 32 bits", [](TfmReceipt &p) { p.edtDepartment->setText(QStringLiteral("2147483648")); },
         "btnSale", "Sale", QStringLiteral("2147483648")},
        {"ware code junk", [](TfmReceipt &p) { p.edtWareCode->setText(QStringLiteral("12a4")); }, "btnStorno", "Storno",
         QStringLiteral("12a4")},
        {"discount infinite", [](TfmReceipt &p) { p.edtDiscountOnCheck->setText(QStringLiteral("inf")); }, "btnCloseCheck",
         "CloseCheck", QStringLiteral("inf")},
        {"payment with a hexadecimal", [](TfmReceipt &p) { p.edtSumm2->setText(QStringLiteral("0x10")); }, "btnCloseCheckEx",
         "CloseCheckEx", QStringLiteral("\"Summ2\"")},
        {"absolute discount junk", [](TfmReceipt &p) { p.edtDiscountValue->setText(QStringLiteral("1e400")); },
         "btnCloseCheckBel", "CloseCheckBel", QStringLiteral("\"DiscountValue\"")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new page for each case keeps the bad field of one case out of the next.
        page = std::make_unique<TfmReceipt>();
        c.set(*page);
        // The boxes and the call log are emptied just before the click, so the single box and the
        // zero call count belong to this case alone.
        boxes.Boxes.clear();
        engine->clearCallLog();
        Click(c.button);
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_TRUE(boxes.Boxes[0].Text.contains(c.message)) << boxes.Boxes[0].Text.toStdString();
        EXPECT_EQ(CallCount(QString::fromLatin1(c.method)), 0);
        for (QPushButton *b : page->findChildren<QPushButton *>())
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    }
}

TEST_F(ReceiptPage, AnAmountWithABlankAndADecimalCommaIsRoundedToTheKopeck)
{
    // The blank counts as a thousands separator and the comma as the decimal point. 1000.555 is
    // then rounded to the kopeck, giving 1000.56, which is 10005600.
    page->edtPrice->setText(QStringLiteral("1 000,555"));
    Click("btnSale");
    EXPECT_EQ(LastInputs(QStringLiteral("Sale")).value(QStringLiteral("Price")).toLongLong(), rub(1000.56));
}

TEST_F(ReceiptPage, TheExtendedClosingSendsWhatTheDialogHeldAtItsLastOK)
{
    // Only the OK press commits field 7. Field 8 is edited and then rejected, so it must go out as
    // 0.
    TfmExPayments2 *dialog = fmExPayments2(page.get());
    dialog->Field(7)->setText(QStringLiteral("10"));
    dialog->btnOK->click();
    dialog->Field(8)->setText(QStringLiteral("20")); // closed without OK
    dialog->reject();

    Click("btnSale"); // 100.00
    page->edtSumm1->setText(QStringLiteral("90"));
    Click("btnCloseCheckEx");
    const QVariantMap close = LastInputs(QStringLiteral("CloseCheckEx"));
    EXPECT_EQ(close.value(QStringLiteral("Summ7")).toLongLong(), rub(10));
    EXPECT_EQ(close.value(QStringLiteral("Summ8")).toLongLong(), 0);
    // The close pays 90 in cash plus 10 as payment type 7 against a total of 100, so the change is
    // 0.
    EXPECT_EQ(close.value(QStringLiteral("Summ1")).toLongLong(), rub(90));
    EXPECT_EQ(page->edtChange->text(), Driver()->AmountToStr(0));
    EXPECT_EQ(page->ExPayment(7), rub(10));
}

TEST_F(ReceiptPage, AnInvalidStoredPaymentNeverStopsTheBenchAndOKNamesIt)
{
    // The page goes first, so only the lone dialog below touches the stored payment value.
    page.reset();
    {
        // The dialog keeps what its field held when it goes.
        TfmExPayments2 dialog;
        // The dialog stores the raw text "abc" under fmExPayments2.edtSumm7 when it is destroyed,
        // even though it is not an amount.
        dialog.Field(7)->setText(QStringLiteral("abc"));
    }
    TRegistryStore store;
    ASSERT_TRUE(store.OpenKey(QString::fromLatin1(kBenchParamsKey), false));
    EXPECT_EQ(store.ReadString(QStringLiteral("fmExPayments2.edtSumm7")).value_or(QString()), QStringLiteral("abc"));
    store.CloseKey();

    page = std::make_unique<TfmReceipt>();
    TfmExPayments2 *dialog = nullptr;
    // A new page's dialog must load the stored junk without throwing. It shows the text but holds
    // 0 as the value, so the close sends Summ7 as 0 and succeeds.
    ASSERT_NO_THROW(dialog = fmExPayments2(page.get()));
    EXPECT_EQ(dialog->Field(7)->text(), QStringLiteral("abc"));
    EXPECT_EQ(dialog->Value(7), 0);

    Click("btnSale");
    page->edtSumm1->setText(QStringLiteral("100"));
    Click("btnCloseCheckEx");
    EXPECT_EQ(LastInputs(QStringLiteral("CloseCheckEx")).value(QStringLiteral("Summ7")).toLongLong(), 0);
    EXPECT_EQ(Driver()->ResultCode(), 0);

    boxes.Boxes.clear();
    // Only pressing OK checks the field, and it then reports the bad property in exactly one box.
    dialog->btnOK->click();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_TRUE(boxes.Boxes[0].Text.contains(QStringLiteral("\"Summ7\""))) << boxes.Boxes[0].Text.toStdString();
}

TEST_F(ReceiptPage, TheOtherDialogHoldsPaymentsThreeToThirteen)
{
    TfmExPayments *dialog = fmExPayments(page.get());
    // Fields outside 3..13 do not exist and come back as null.
    EXPECT_EQ(dialog->First(), 3);
    EXPECT_EQ(dialog->Last(), 13);
    EXPECT_EQ(dialog->Field(2), nullptr);
    EXPECT_EQ(dialog->Field(14), nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Доп. типы оплаты"));
    // "1,5" is committed by OK and held as 15000.
    dialog->Field(13)->setText(QStringLiteral("1,5"));
    dialog->btnOK->click();
    EXPECT_EQ(dialog->Value(13), rub(1.5));
}

TEST_F(ReceiptPage, CorrectionCaptionsWhenTheRegisterTakesStornoAsCorrection)
{
    const struct {
        int modelIndex;
        // A case without param31 would leave the register state as it was. All four cases here do
        // set it.
        std::optional<int> param31;
        const char *storno;
        const char *cancel;
    } cases[] = {
        {1, 3, "Коррекция", "Отменить чек"},
        {1, 0, "Сторно", "Аннулировать"},
        {1, 3, "Коррекция", "Отменить чек"},
        {0, 0, "Коррекция", "Отменить чек"}, // no model known: the captions stay
    };
    for (const auto &c : cases) {
        if (c.param31)
            SetState(QStringLiteral("param.31"), *c.param31);
        Driver()->SetModelIndex(c.modelIndex);
        page->UpdatePage();
        EXPECT_EQ(page->btnStorno->text(), QString::fromUtf8(c.storno));
        EXPECT_EQ(page->btnCancelCheck->text(), QString::fromUtf8(c.cancel));
    }
    // The loop ended on the correction captions, so the charge and discount storno buttons read as
    // corrections too.
    EXPECT_EQ(page->btnStornoCharge->text(), QStringLiteral("Коррекция надбавки"));
    EXPECT_EQ(page->btnStornoDiscount->text(), QStringLiteral("Коррекция скидки"));
    // The methods stay what they were.
    Click("btnSale");
    Click("btnStorno");
    EXPECT_EQ(CallCount(QStringLiteral("Storno")), 1);
    Click("btnCancelCheck");
    EXPECT_EQ(CallCount(QStringLiteral("CancelCheck")), 1);
}

TEST_F(ReceiptPage, TheNumberFieldIsOnOnlyWithAKindOfNumber)
{
    // The number field is enabled only when the number kind is not index 0, and it follows each
    // change of the index.
    EXPECT_EQ(page->cbNumberType->currentIndex(), 0);
    EXPECT_FALSE(page->edtNumber->isEnabled());
    page->cbNumberType->setCurrentIndex(1);
    EXPECT_TRUE(page->edtNumber->isEnabled());
    page->cbNumberType->setCurrentIndex(2);
    EXPECT_TRUE(page->edtNumber->isEnabled());
    page->cbNumberType->setCurrentIndex(0);
    EXPECT_FALSE(page->edtNumber->isEnabled());
    Snapshot(page.get(), QStringLiteral("receipt"));
}

} // namespace

