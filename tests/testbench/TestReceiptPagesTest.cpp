// Pages "Тестовый чек" and "Тестовые чеки" on the virtual register: a run through the page,
// its stop button, its enable rules, its errors.
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/Registers.h"
#include "testbench/pages/receipts/fmuTestMultiReceipt.h"
#include "testbench/pages/receipts/fmuTestReceipt.h"
#include "tests/testbench/PageOnRegister.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>

namespace fn = emu::fn;

namespace {

class TestMultiReceiptPage : public PageOnRegister {
protected:
    void SetUp() override
    {
        PageOnRegister::SetUp();
        // Cleared before the page is made, so it starts without values saved by an earlier test.
        ClearBenchSettings();
        Register();
        page = std::make_unique<TfmTestMultiReceipt>();
    }
    void TearDown() override
    {
        page.reset();
        PageOnRegister::TearDown();
    }
    int DocumentCount()
    {
        // Starts at 0, which is also the value returned if the transaction does not run the
        // lambda.
        int n = 0;
        engine->transact([&](emu::Store &s) { n = fn::documentCount(s); });
        return n;
    }
    qint64 OperationRegister(int number)
    {
        qint64 v = 0;
        engine->transact([&](emu::Store &s) { v = emu::registerValue(s, emu::RegisterKind::Operation, number); });
        return v;
    }
    bool PortIsFree()
    {
        // A second driver on the same state file tries to take the port. LockPort returns 0 only
        // when no one else holds it, which shows the page let it go. Unlocking afterwards keeps
        // the check itself from holding it.
        TDriver other;
        other.SetConnectionType(zelmar::kConnectionBuiltIn);
        other.SetEmulatorStateFile(stateFile);
        const bool free = other.LockPort() == 0;
        other.UnlockPort();
        return free;
    }

    std::unique_ptr<TfmTestMultiReceipt> page;
};

TEST_F(TestMultiReceiptPage, ARunOfSeveralShiftsThroughThePage)
{
    page->edtReceiptCount->setText(QStringLiteral("3"));
    page->edtOperationCount->setText(QStringLiteral("2"));
    // Entered with a comma decimal separator. The price is kept to four decimals, so 12.5 is sent
    // as 125000 below.
    page->edtPrice->setText(QStringLiteral("12,5"));
    page->chkCloseDay->setChecked(true);
    page->edtDayCount->setText(QStringLiteral("2"));
    page->edtPositionName->setText(QStringLiteral("Позиция"));
    const int before = DocumentCount();
    page->btnStart->click();

    // 2 shifts × (opening + 3 receipts + closing) = 10 new documents.
    EXPECT_EQ(DocumentCount() - before, 2 * (1 + 3 + 1)) << "per shift: its opening, three receipts, its closing";
    EXPECT_EQ(OperationRegister(159), 2) << "two shift reports";
    EXPECT_EQ(page->edtDaysDone->text(), QStringLiteral("1")) << "the display after the last receipt";
    // 3 receipts in each of 2 shifts give 6.
    EXPECT_EQ(page->edtReceiptsDone->text(), QStringLiteral("6"));
    EXPECT_FALSE(page->edtElapsed->text().isEmpty());
    EXPECT_TRUE(page->btnStart->isEnabled());
    EXPECT_FALSE(page->btnStop->isEnabled());
    EXPECT_TRUE(PortIsFree());

    // The items are named with their own number, and priced as the page says.
    int items = 0;
    for (const emu::CallRecord &call : engine->callLog())
        if (call.method == QLatin1String("FNOperation")) {
            // Two operations per receipt, so item numbers alternate 1, 2, 1, 2 across the log.
            const int number = items % 2 + 1;
            EXPECT_EQ(call.inputs.value(QStringLiteral("StringForPrinting")).toString(), QStringLiteral("%1 Позиция").arg(number));
            EXPECT_EQ(call.inputs.value(QStringLiteral("Price")).toLongLong(), 125000);
            ++items;
        }
    // 2 shifts × 3 receipts × 2 operations = 12 item operations.
    EXPECT_EQ(items, 12);
}

TEST_F(TestMultiReceiptPage, TheStopButtonEndsAnEndlessRun)
{
    // A million receipts with unlimited days, so only the stop button can end the run in test
    // time.
    page->edtReceiptCount->setText(QStringLiteral("1000000"));
    page->edtOperationCount->setText(QStringLiteral("3"));
    page->chkCloseDay->setChecked(true);
    page->chkUnlimitedDayCount->setChecked(true);
    bool stopWasOn = false;
    // The stop is pressed from the interface while the run lets it go on.
    QTimer::singleShot(0, page.get(), [&] {
        stopWasOn = page->btnStop->isEnabled() && !page->btnStart->isEnabled();
        page->btnStop->click();
    });
    page->btnStart->click();
    EXPECT_TRUE(stopWasOn);
    EXPECT_TRUE(page->btnStart->isEnabled());
    EXPECT_FALSE(page->btnStop->isEnabled());
    EXPECT_TRUE(PortIsFree());
    EXPECT_TRUE(boxes.Boxes.empty()) << "a stop is quiet";
    // Fewer than a million receipts proves the run ended early.
    EXPECT_LT(page->edtReceiptsDone->text().toLongLong(), 1000000);
}

TEST_F(TestMultiReceiptPage, ClosingTheWindowDuringARunStopsItFirst)
{
    page->edtReceiptCount->setText(QStringLiteral("1000000"));
    page->show();
    // The close is requested while the run is going. The run must end and free the port before the
    // close takes effect.
    QTimer::singleShot(0, page.get(), [&] { page->close(); });
    page->btnStart->click();
    EXPECT_TRUE(PortIsFree());
    QApplication::processEvents(); // the deferred close
    EXPECT_FALSE(page->isVisible());
}

TEST_F(TestMultiReceiptPage, ErrorsEndTheRunAndReleaseThePort)
{
    const struct {
        const char *name;
        // Each case sets one bad field on a fresh page and names a fragment that the single
        // message box must contain.
        std::function<void(TfmTestMultiReceipt &)> set;
        QString message;
    } cases[] = {
        {"quantity junk", [](TfmTestMultiReceipt &p) { p.edtQuantity->setText(QStringLiteral("abc")); }, QStringLiteral("abc")},
        {"price beyond any register", [](TfmTestMultiReceipt &p) { p.edtPrice->setText(QStringLiteral("1e300")); },
         QStringLiteral("1e300")},
        {"receipts out of range", [](TfmTestMultiReceipt &p) { p.edtReceiptCount->setText(QStringLiteral("0")); },
         QStringLiteral("вне допустимого диапазона")},
        {"departments cycled up to 0",
         [](TfmTestMultiReceipt &p) {
             // Department 0 with the cycling choice at index 2 leaves nothing to cycle through.
             p.cbDepartment->setCurrentIndex(0);
             p.cbDepartmentApply->setCurrentIndex(2);
         },
         QStringLiteral("Нет значений для перебора")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new page for each case, so an earlier case's bad value does not carry over.
        page = std::make_unique<TfmTestMultiReceipt>();
        c.set(*page);
        boxes.Boxes.clear();
        engine->clearCallLog();
        page->btnStart->click();
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_TRUE(boxes.Boxes[0].Text.contains(c.message)) << boxes.Boxes[0].Text.toStdString();
        EXPECT_TRUE(PortIsFree());
        EXPECT_TRUE(page->btnStart->isEnabled());
        EXPECT_FALSE(page->btnStop->isEnabled());
    }
}

TEST_F(TestMultiReceiptPage, EnableRules)
{
    // Index 1 of the apply list disables the tax choice and index 2 enables it again.
    page->cbTaxApply->setCurrentIndex(1);
    EXPECT_FALSE(page->cbTax->isEnabled());
    page->cbTaxApply->setCurrentIndex(2);
    EXPECT_TRUE(page->cbTax->isEnabled());
    page->cbPaymentApply->setCurrentIndex(1);
    EXPECT_FALSE(page->cbPaymentType->isEnabled());

    // A random price or receipt count disables its own field only, and quantity stays editable.
    page->chkRandomPrice->setChecked(true);
    EXPECT_FALSE(page->edtPrice->isEnabled());
    page->chkRandomReceiptCount->setChecked(true);
    EXPECT_FALSE(page->edtReceiptCount->isEnabled());
    EXPECT_TRUE(page->edtQuantity->isEnabled());

    // Day count and unlimited days are enabled only while chkCloseDay is checked, and checking
    // unlimited days disables the day count again.
    EXPECT_FALSE(page->edtDayCount->isEnabled());
    EXPECT_FALSE(page->chkUnlimitedDayCount->isEnabled());
    page->chkCloseDay->setChecked(true);
    EXPECT_TRUE(page->edtDayCount->isEnabled());
    EXPECT_TRUE(page->chkUnlimitedDayCount->isEnabled());
    page->chkUnlimitedDayCount->setChecked(true);
    EXPECT_FALSE(page->edtDayCount->isEnabled());
    Snapshot(page.get(), QStringLiteral("test-receipts"));
}

TEST_F(TestMultiReceiptPage, TheParametersAsThePageReadsThem)
{
    page->cbReceiptType->setCurrentIndex(2);
    page->cbSNO->setCurrentIndex(3);
    page->cbItemSign->setCurrentIndex(28); // "31. АТМ"
    page->cbPaymentType->setCurrentIndex(15);
    page->edtQuantity->setText(QStringLiteral("1,5"));
    page->edtPrice->setText(QStringLiteral("0.12345"));
    const TTestReceiptParams p = page->ReadParams();
    // The receipt type is index 2 + 1. SNO reads as 8 for index 3, while SNOIndex keeps the index.
    EXPECT_EQ(p.ReceiptType, 3);
    EXPECT_EQ(p.SNO, 8);
    EXPECT_EQ(p.SNOIndex, 3);
    // Item sign index 28 is the item that starts with "31.", and payment index 15 reads as 16.
    EXPECT_EQ(p.ItemSign, 31);
    EXPECT_EQ(p.ItemSignIndex, 28);
    EXPECT_EQ(p.PaymentType, 16);
    EXPECT_EQ(p.Quantity, 1.5);
    // 0.12345 × 10000 = 1234.5, which becomes 1235.
    EXPECT_EQ(p.Price, 1235) << "four decimals";
    // True with the saved settings cleared in SetUp.
    EXPECT_TRUE(p.PositionAddNumber);
}

class TestReceiptPage : public PageOnRegister {};

TEST_F(TestReceiptPage, SalesAndLinesOfTheSingleTestReceipt)
{
    Register();
    TfmTestReceipt page;
    page.edtSaleCount->setText(QStringLiteral("2"));
    // With 2 sales and 0 lines, the receipt makes 2 Sale calls, no PrintString and one CloseCheck.
    page.edtLineCount->setText(QStringLiteral("0"));
    page.findChild<QPushButton *>(QStringLiteral("btnPrint"))->click();
    EXPECT_EQ(CallCount(QStringLiteral("Sale")), 2);
    EXPECT_EQ(CallCount(QStringLiteral("PrintString")), 0);
    EXPECT_EQ(CallCount(QStringLiteral("CloseCheck")), 1);
    EXPECT_EQ(Driver()->ResultCode(), 0);

    page.edtSaleCount->setText(QStringLiteral("1"));
    page.edtLineCount->setText(QStringLiteral("2"));
    // Cleared so the counts cover only the second print, with 1 sale and 2 lines.
    engine->clearCallLog();
    page.findChild<QPushButton *>(QStringLiteral("btnPrint"))->click();
    EXPECT_EQ(CallCount(QStringLiteral("PrintString")), 2);
    EXPECT_TRUE(boxes.Boxes.empty());
}

} // namespace
