// The register's receipts through the driver: totals, taxes, change and the registers each
// receipt leaves; the checks a register makes; the implicit openings; the busy fault.
#include "emulator/engine/PrintedDocuments.h"
#include "emulator/engine/Receipt.h"
#include "emulator/engine/StatusState.h"
#include "tests/emulator/ReceiptOnRegister.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <map>

using namespace zelmar;
namespace fn = emu::fn;

namespace {

// Cash registers of the sale type (add 1 for purchases, 2 for returns of sales, 3 for returns
// of purchases where a register counts by type).
constexpr int kSaleDepartment1 = 0;
// Cash register numbers. An offset is added for later departments or payment types:
// kSaleDepartment1 + 1 is department 2, kSalePayment1 + 1 is the second payment, and kSalePayment1
// + 16 holds cash of purchases.
constexpr int kSaleDiscounts = 64;
constexpr int kSaleCharges = 68;
constexpr int kSaleTaxGroup1 = 72;
constexpr int kSaleTaxGroup2 = 76;
constexpr int kSalePayment1 = 88;
constexpr int kShiftSales = 245;
constexpr int kDrawer = 241;
// This is an operation register, a separate set from the cash registers, so it can share the
// number 72 with kSaleTaxGroup1.
constexpr int kSaleReceipts = 72; // operation register: sale receipts of the shift

// All helpers used here come from ReceiptOnRegister: Item, Adjust, Pay, CashReg, OperationReg,
// Document and the tape readers.
class Receipts : public ReceiptOnRegister {};

// One row of the receipt table. The lines callback makes the item and payment calls, close picks
// the closing command, and total is Summ1 after CheckSubTotal. The cash map holds the amount each
// register grows by during this receipt, since registers keep counting across rows.
struct ReceiptCase {
    const char *name;
    std::function<void(Receipts &)> lines;
    std::function<int(TZelmar &)> close;
    qint64 total;   // the subtotal before closing
    qint64 change;
    std::map<int, qint64> cash; // cash registers after the receipt
};

// These adapters let the table hold driver close methods as std::function, next to the lambdas for
// CloseCheckBel.
int closeCheck(TZelmar &d) { return d.CloseCheck(); }
int closeCheckEx(TZelmar &d) { return d.CloseCheckEx(); }

TEST_F(Receipts, TableOfReceiptsWithTheirTotalsTaxesChangeAndRegisters)
{
    const ReceiptCase cases[] = {
        {"two groups, change of a kopeck",
         [](Receipts &t) {
             // 100 × 2 = 200 goes to department 1 and group 1; 33.33 × 3 = 99.99 goes to
             // department 2 and group 2. That gives 299.99 in all and 0.01 change from 300. Taxes:
             // 200 × 22/122 = 36.066 rounds to 36.07, and 99.99 × 10/110 = 9.09.
             ASSERT_EQ(t.Item(&TZelmar::Sale, 100, 2, 1, 1), 0);
             ASSERT_EQ(t.Item(&TZelmar::Sale, 33.33, 3, 2, 2), 0);
             t.Pay({300});
         },
         closeCheck, rub(299.99), rub(0.01),
         {{kSaleDepartment1, rub(200)}, {kSaleDepartment1 + 1, rub(99.99)}, {kSaleTaxGroup1, rub(36.07)},
          {kSaleTaxGroup2, rub(9.09)}, {kSalePayment1, rub(299.99)}, {kShiftSales, rub(299.99)}}},
        {"rounding of quantities and of the tax",
         [](Receipts &t) {
             // The first amount rounds to 0.38. The quantity 1.0005 rounds to three places as
             // 1.001, giving 10.01. The total is 10.39, and its tax 10.39 × 22/122 = 1.874 rounds
             // to 1.87.
             ASSERT_EQ(t.Item(&TZelmar::SaleEx, 1.15, 0.333, 1, 1), 0); // 0.38295
             ASSERT_EQ(t.Item(&TZelmar::Sale, 10, 1.0005, 1, 1), 0);    // 1.001 x 10 = 10.01
             t.Pay({10.39});
         },
         closeCheck, rub(10.39), 0, {{kSaleDepartment1, rub(10.39)}, {kSaleTaxGroup1, rub(1.87)}}},
        {"sixteen payment types",
         [](Receipts &t) {
             // Sixteen payments of 1 each need the extended close. The row checks the first,
             // eighth and sixteenth payment registers.
             ASSERT_EQ(t.Item(&TZelmar::Sale, 16, 1), 0);
             t.Pay({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
         },
         closeCheckEx, rub(16), 0,
         {{kSalePayment1, rub(1)}, {kSalePayment1 + 7, rub(1)}, {kSalePayment1 + 15, rub(1)}, {kShiftSales, rub(16)}}},
        {"storno to zero",
         [](Receipts &t) {
             // The storno cancels the only item, so the receipt closes at zero and department 3,
             // the shift sales and the first payment register do not move.
             ASSERT_EQ(t.Item(&TZelmar::Sale, 50, 1, 3), 0);
             ASSERT_EQ(t.Item(&TZelmar::Storno, 50, 1, 3), 0);
             t.Pay({});
         },
         closeCheck, 0, 0, {{kSaleDepartment1 + 2, 0}, {kShiftSales, 0}, {kSalePayment1, 0}}},
        {"overpayment in cash",
         [](Receipts &t) {
             // The payment register and the drawer grow by the total of 10, not by the 50 paid;
             // the 40 over is change.
             ASSERT_EQ(t.Item(&TZelmar::Sale, 10, 1), 0);
             t.Pay({50});
         },
         closeCheck, rub(10), rub(40), {{kSalePayment1, rub(10)}, {kDrawer, rub(10)}}},
        {"discounts and charges with their stornos",
         [](Receipts &t) {
             // 100 − 10 + 5 + 2 − 1 = 96. The discount register nets 10 − 2 = 8 and the charge
             // register 5 − 1 = 4. The tax is 96 × 22/122 = 17.311, which rounds to 17.31.
             ASSERT_EQ(t.Item(&TZelmar::Sale, 100, 1, 1, 1), 0);
             ASSERT_EQ(t.Adjust(&TZelmar::Discount, 10, 1), 0);
             ASSERT_EQ(t.Adjust(&TZelmar::Charge, 5, 1), 0);
             ASSERT_EQ(t.Adjust(&TZelmar::StornoDiscount, 2, 1), 0);
             ASSERT_EQ(t.Adjust(&TZelmar::StornoCharge, 1, 1), 0);
             t.Pay({96});
         },
         closeCheck, rub(96), 0,
         {{kSaleDepartment1, rub(100)}, {kSaleDiscounts, rub(8)}, {kSaleCharges, rub(4)}, {kSaleTaxGroup1, rub(17.31)}}},
        {"a discount on the receipt in percent falls on the close's tax group",
         [](Receipts &t) {
             // The subtotal is still 200, because the 10% discount is given at the close: 20 off
             // leaves 180. SetTax1(1) puts that discount on group 1, whose tax becomes 180 ×
             // 22/122 = 32.459, or 32.46.
             ASSERT_EQ(t.Item(&TZelmar::Sale, 200, 1, 1, 1), 0);
             t.Pay({180});
             t.driver->SetDiscountOnCheck(10);
             t.driver->SetTax1(1);
         },
         closeCheck, rub(200), 0, {{kSaleDiscounts, rub(20)}, {kSaleTaxGroup1, rub(32.46)}, {kShiftSales, rub(180)}}},
        {"absolute discount and charge on the receipt",
         [](Receipts &t) {
             // CloseCheckBel applies both absolute amounts at the close: 100 − 15 + 5 = 90.
             ASSERT_EQ(t.Item(&TZelmar::Sale, 100, 1), 0);
             t.Pay({90});
             t.driver->SetDiscountValue(rub(15));
             t.driver->SetChargeValue(rub(5));
         },
         [](TZelmar &d) { return d.CloseCheckBel(); }, rub(100), 0,
         {{kSaleDiscounts, rub(15)}, {kSaleCharges, rub(5)}, {kShiftSales, rub(90)}}},
    };

    for (const ReceiptCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int, qint64> before;
        // Register values are taken before the receipt, so the checks compare only this receipt's
        // increase.
        for (const auto &[reg, value] : c.cash)
            before[reg] = CashReg(reg);
        const int receiptsBefore = int(OperationReg(kSaleReceipts));
        const int documentBefore = LastDocument();

        c.lines(*this);
        // CheckSubTotal overwrites Summ1 with the total, so the first payment is saved beforehand
        // and put back before the close.
        const Currency payments[] = {driver->Summ1(), driver->Summ2(), driver->Summ3(), driver->Summ4()};
        ASSERT_EQ(driver->CheckSubTotal(), 0);
        EXPECT_EQ(driver->Summ1(), c.total);
        driver->SetSumm1(payments[0]);
        ASSERT_EQ(c.close(*driver), 0);
        EXPECT_EQ(driver->Change(), c.change);
        for (const auto &[reg, value] : c.cash)
            EXPECT_EQ(CashReg(reg) - before[reg], value) << "cash register " << reg;
        EXPECT_EQ(OperationReg(kSaleReceipts), receiptsBefore + 1);
        EXPECT_GT(LastDocument(), documentBefore);
        // Every row ends with the shift open and no receipt, so the next row starts from the same
        // mode.
        EXPECT_EQ(EcrMode(), emu::kModeShiftOpen);
        (void)payments;
    }
}

TEST_F(Receipts, PaymentsThatDoNotAddUpAreRefusedAndTheReceiptStaysOpen)
{
    ASSERT_EQ(Item(&TZelmar::Sale, 10, 1), 0);
    const struct {
        const char *name;
        std::initializer_list<double> payments;
        int result;
    } refused[] = {
        {"underpaid", {5}, emu::receipt::kResultNotEnoughPaid},
        {"underpaid in two types", {5, 4.99}, emu::receipt::kResultNotEnoughPaid},
        {"cashless above the total", {0, 20}, emu::receipt::kResultCashlessAboveTotal},
        {"negative payment", {15, -5}, emu::receipt::kResultBadParameters},
    };
    // Each refused close leaves the receipt open, and no sales reach the shift register. Cases: 5
    // < 10; 5 + 4.99 = 9.99 < 10; 20 cashless against a total of 10; and a negative payment.
    for (const auto &r : refused) {
        Pay(r.payments);
        EXPECT_EQ(driver->CloseCheck(), r.result) << r.name;
        EXPECT_EQ(EcrMode(), emu::kModeDocumentOpen) << r.name;
    }
    EXPECT_EQ(CashReg(kShiftSales), 0);
    // 5 cash plus 5 of the second type pay exactly 10, so there is no change, and the second
    // payment register gains 5.
    Pay({5, 5});
    ASSERT_EQ(driver->CloseCheck(), 0);
    EXPECT_EQ(driver->Change(), 0);
    EXPECT_EQ(CashReg(kSalePayment1 + 1), rub(5));
}

TEST_F(Receipts, LinesTheRegisterRefuses)
{
    // The open receipt holds one sale of 10 in department 1. Each refusal below is measured
    // against it, and the subtotal must still read 10 afterwards.
    ASSERT_EQ(Item(&TZelmar::Sale, 10, 1, 1), 0);
    const struct {
        const char *name;
        std::function<int(Receipts &)> line;
        int result;
    } cases[] = {
        {"storno beyond the department", [](Receipts &t) { return t.Item(&TZelmar::Storno, 10.01, 1, 1); },
         emu::receipt::kResultNotEnoughInDepartment},
        {"storno in another department", [](Receipts &t) { return t.Item(&TZelmar::Storno, 1, 1, 2); },
         emu::receipt::kResultNotEnoughInDepartment},
        {"discount beyond the total", [](Receipts &t) { return t.Adjust(&TZelmar::Discount, 10.01); },
         emu::receipt::kResultNegativeTotal},
        {"storno of a discount never given", [](Receipts &t) { return t.Adjust(&TZelmar::StornoDiscount, 1); },
         emu::receipt::kResultNegativeDiscounts},
        {"storno of a charge never made", [](Receipts &t) { return t.Adjust(&TZelmar::StornoCharge, 1); },
         emu::receipt::kResultNegativeCharges},
        {"a zero discount", [](Receipts &t) { return t.Adjust(&TZelmar::Discount, 0); }, emu::receipt::kResultBadParameters},
        {"a purchase in a sale receipt", [](Receipts &t) { return t.Item(&TZelmar::Buy, 1, 1); },
         emu::receipt::kResultWrongOperation},
        {"department 17", [](Receipts &t) { return t.Item(&TZelmar::Sale, 1, 1, 17); },
         emu::receipt::kResultDepartmentOverflow},
        {"tax group 7", [](Receipts &t) { return t.Item(&TZelmar::Sale, 1, 1, 1, 7); }, emu::receipt::kResultBadParameters},
        {"negative price", [](Receipts &t) { return t.Item(&TZelmar::Sale, -1, 1); }, emu::receipt::kResultBadParameters},
        {"price beyond five bytes", [](Receipts &t) { return t.Item(&TZelmar::Sale, 10995116277.76, 1); },
         emu::receipt::kResultPriceOverflow},
        {"quantity not a number", [](Receipts &t) { return t.Item(&TZelmar::Sale, 1, std::nan("")); },
         emu::receipt::kResultBadParameters},
        {"quantity infinite", [](Receipts &t) { return t.Item(&TZelmar::Sale, 1, HUGE_VAL); },
         emu::receipt::kResultBadParameters},
        {"quantity that rounds to nothing", [](Receipts &t) { return t.Item(&TZelmar::Sale, 1, 0.0004); },
         emu::receipt::kResultBadParameters},
        {"quantity beyond five bytes", [](Receipts &t) { return t.Item(&TZelmar::Sale, 1, 2e9); },
         emu::receipt::kResultQuantityOverflow},
        {"amount beyond five bytes", [](Receipts &t) { return t.Item(&TZelmar::Sale, 10995116277.75, 2); },
         emu::receipt::kResultMultiplyOverflow},
        {"total beyond five bytes", [](Receipts &t) { return t.Item(&TZelmar::Sale, 10995116277.75, 1); },
         emu::receipt::kResultTotalOverflow},
    };
    for (const auto &c : cases) {
        // The tape end is taken before each attempt; an unchanged end proves the refused line
        // printed nothing.
        const qint64 tape = TapeEnd();
        EXPECT_EQ(c.line(*this), c.result) << c.name;
        EXPECT_EQ(TapeEnd(), tape) << c.name << ": a refused line prints nothing";
    }
    ASSERT_EQ(driver->CheckSubTotal(), 0);
    EXPECT_EQ(driver->Summ1(), rub(10));
}

TEST_F(Receipts, ASaleWithNoReceiptOpensOneAndTheFirstReceiptOpensTheShift)
{
    EXPECT_EQ(EcrMode(), emu::kModeShiftClosed);
    const int before = LastDocument();
    // With no shift and no receipt, a sale opens both. The storage first writes an open-shift
    // document, and the receipt becomes the next one.
    ASSERT_EQ(Item(&TZelmar::Sale, 5, 1), 0);
    EXPECT_EQ(EcrMode(), emu::kModeDocumentOpen);
    ASSERT_EQ(driver->FNGetCurrentSessionParams(), 0);
    EXPECT_EQ(driver->FNSessionState(), 1);
    EXPECT_EQ(driver->SessionNumber(), 1);
    EXPECT_EQ(LastDocument(), before + 1);
    EXPECT_EQ(Document(before + 1)->type, fn::kDocOpenShift);

    Pay({5});
    ASSERT_EQ(driver->CloseCheck(), 0);
    EXPECT_EQ(LastDocument(), before + 2);
    const auto receipt = Document(before + 2);
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->type, fn::kDocReceipt);
    EXPECT_EQ(receipt->fields.value(fn::field::amount).toLongLong(), rub(5));
    EXPECT_EQ(receipt->fields.value(fn::field::operationType).toInt(), 1);
    EXPECT_EQ(receipt->fields.value(fn::field::receiptNumber).toInt(), 1);
    ASSERT_EQ(driver->FNGetCurrentSessionParams(), 0);
    EXPECT_EQ(driver->ReceiptNumber(), 1);

    // The second receipt of the shift opens no shift.
    driver->SetCheckType(0);
    // An explicit OpenCheck works once; a second one, while that receipt is open, is refused.
    ASSERT_EQ(driver->OpenCheck(), 0);
    EXPECT_EQ(driver->OpenCheck(), emu::receipt::kResultReceiptOpen);
    ASSERT_EQ(Item(&TZelmar::Sale, 1, 1), 0);
    Pay({1});
    ASSERT_EQ(driver->CloseCheck(), 0);
    EXPECT_EQ(LastDocument(), before + 3);
    // The third document is receipt number 2 of the same shift, with no new shift document
    // between.
    EXPECT_EQ(Document(before + 3)->fields.value(fn::field::receiptNumber).toInt(), 2);
}

TEST_F(Receipts, OtherLinesNeedAnOpenReceipt)
{
    EXPECT_EQ(Adjust(&TZelmar::Discount, 1), emu::receipt::kResultReceiptClosed);
    EXPECT_EQ(Adjust(&TZelmar::Charge, 1), emu::receipt::kResultReceiptClosed);
    EXPECT_EQ(Item(&TZelmar::Storno, 1, 1), emu::receipt::kResultReceiptClosed);
    EXPECT_EQ(driver->CheckSubTotal(), emu::receipt::kResultReceiptClosed);
    Pay({0});
    EXPECT_EQ(driver->CloseCheck(), emu::receipt::kResultReceiptClosed);
    EXPECT_EQ(driver->CancelCheck(), emu::receipt::kResultReceiptClosed);
    // Unlike a sale, none of these commands opens a receipt or a shift.
    EXPECT_EQ(EcrMode(), emu::kModeShiftClosed) << "nothing opened the shift";
}

TEST_F(Receipts, AShiftOlderThan24HoursTakesNoNewReceiptUntilItIsClosed)
{
    ASSERT_EQ(Item(&TZelmar::Sale, 5, 1), 0);
    Pay({5});
    ASSERT_EQ(driver->CloseCheck(), 0);
    // Moving the clock 24 h and 60 s past the receipt puts the register into the over-24-hours
    // mode. Sales and cash income are then refused until the shift is closed.
    MoveClock(24 * 3600 + 60);
    EXPECT_EQ(EcrMode(), emu::kModeShiftOver24h);
    EXPECT_EQ(Item(&TZelmar::Sale, 5, 1), emu::receipt::kResultShiftOver24h);
    driver->SetSumm1(rub(1));
    EXPECT_EQ(driver->CashIncome(), emu::receipt::kResultShiftOver24h);

    driver->SetPassword(kSysAdminPassword);
    // The administrator's report with cleaning closes the old shift, and the next sale opens shift
    // 2.
    ASSERT_EQ(driver->PrintReportWithCleaning(), 0);
    EXPECT_EQ(EcrMode(), emu::kModeShiftClosed);
    driver->SetPassword(kCashier);
    ASSERT_EQ(Item(&TZelmar::Sale, 5, 1), 0) << "a new shift opens with the receipt";
    ASSERT_EQ(driver->FNGetCurrentSessionParams(), 0);
    EXPECT_EQ(driver->SessionNumber(), 2);
}

TEST_F(Receipts, AnUnregisteredStorageTakesNoReceipt)
{
    // Resetting the storage to new leaves it unregistered, so a sale gets the storage's
    // kResultOtherState and no shift opens.
    ASSERT_TRUE(engine->transact([&](emu::Store &s) { fn::resetState(s, engine->profile(), fn::kResetToNew); }));
    EXPECT_EQ(Item(&TZelmar::Sale, 5, 1), fn::kResultOtherState);
    EXPECT_EQ(EcrMode(), emu::kModeShiftClosed);
}

TEST_F(Receipts, MoneyPaidOutNeedsCashInTheDrawer)
{
    // A cash return of 10 with an empty drawer is refused; the same return paid cashless goes
    // through.
    ASSERT_EQ(Item(&TZelmar::ReturnSale, 10, 1), 0);
    Pay({10});
    EXPECT_EQ(driver->CloseCheck(), emu::receipt::kResultNotEnoughCash);
    Pay({0, 10});
    ASSERT_EQ(driver->CloseCheck(), 0) << "a cashless return needs no cash";

    driver->SetSumm1(rub(100));
    ASSERT_EQ(driver->CashIncome(), 0);
    EXPECT_EQ(CashReg(kDrawer), rub(100));
    // A purchase paid in cash takes 30 out of the 100 put in, leaving 70 in the drawer.
    ASSERT_EQ(Item(&TZelmar::Buy, 30, 1), 0);
    Pay({30});
    ASSERT_EQ(driver->CloseCheck(), 0);
    EXPECT_EQ(CashReg(kDrawer), rub(70));
    EXPECT_EQ(CashReg(kSalePayment1 + 16), rub(30)) << "cash of purchases";

    // Paying out 70.01 from 70 is refused, while exactly 70 empties the drawer. Registers 242 and
    // 243 keep the 100 put in and the 70 taken out, and operation registers 156 and 157 count one
    // of each.
    driver->SetSumm1(rub(70.01));
    EXPECT_EQ(driver->CashOutcome(), emu::receipt::kResultNotEnoughCash);
    driver->SetSumm1(rub(70));
    ASSERT_EQ(driver->CashOutcome(), 0);
    EXPECT_EQ(CashReg(kDrawer), 0);
    EXPECT_EQ(CashReg(242), rub(100));
    EXPECT_EQ(CashReg(243), rub(70));
    EXPECT_EQ(OperationReg(156), 1);
    EXPECT_EQ(OperationReg(157), 1);
}

TEST_F(Receipts, CancellingCountsTheReceiptAndArchivesNothing)
{
    ASSERT_EQ(Item(&TZelmar::Sale, 10, 1), 0);
    const int document = LastDocument();
    const qint64 tape = TapeEnd();
    // Cancelling returns to an open shift and archives no document. Operation register 76 counts
    // the cancel, and the tape prints the cancellation line.
    ASSERT_EQ(driver->CancelCheck(), 0);
    EXPECT_EQ(EcrMode(), emu::kModeShiftOpen);
    EXPECT_EQ(LastDocument(), document);
    EXPECT_EQ(OperationReg(76), 1);
    EXPECT_EQ(CashReg(kShiftSales), 0);
    EXPECT_TRUE(Tape(tape).contains(QStringLiteral("ЧЕК АННУЛИРОВАН")));

    // The administrator's cancel takes the receipt as well, and says so when none is open.
    ASSERT_EQ(Item(&TZelmar::Sale, 10, 1), 0);
    ASSERT_EQ(driver->SysAdminCancelCheck(), 0);
    EXPECT_EQ(OperationReg(76), 2);
    // After the administrator's cancel, register 76 reads 2; with no receipt left, a second
    // administrator cancel answers kResultReceiptClosed.
    EXPECT_EQ(driver->SysAdminCancelCheck(), emu::receipt::kResultReceiptClosed);
}

TEST_F(Receipts, AReceiptWhoseStorageDocumentWasDroppedIsGone)
{
    // Dropping the storage's document, or resetting, discards the open receipt. A purchase then
    // opens a fresh receipt totalling only its 3, and cancelling it readies the next pass.
    for (auto drop : {&TZelmar::FNCancelDocument, &TZelmar::ResetECR}) {
        ASSERT_EQ(Item(&TZelmar::Sale, 10, 1), 0);
        // Calls the chosen member function on the driver object through its pointer.
        ASSERT_EQ((driver.get()->*drop)(), 0);
        EXPECT_EQ(EcrMode(), emu::kModeShiftOpen);
        EXPECT_EQ(driver->CheckSubTotal(), emu::receipt::kResultReceiptClosed);
        ASSERT_EQ(Item(&TZelmar::Buy, 3, 1), 0) << "a new receipt of another type opens";
        ASSERT_EQ(driver->CheckSubTotal(), 0);
        EXPECT_EQ(driver->Summ1(), rub(3)) << "nothing of the dropped receipt is left";
        ASSERT_EQ(driver->CancelCheck(), 0);
    }
}

TEST_F(Receipts, ExcisableOperationsAreItemsOfTheirTypeWithTheirCode)
{
    driver->SetOperationType(0);
    driver->SetExciseCode(7);
    driver->SetDepartment(2);
    driver->SetPrice(rub(150));
    driver->SetTax1(1);
    driver->SetTax2(0);
    driver->SetTax3(0);
    driver->SetTax4(0);
    driver->SetStringForPrinting(QStringLiteral("Вино"));
    driver->SetBarCode(QStringLiteral("4600000000001"));
    const qint64 tape = TapeEnd();
    // Operation type 0 adds the 150 as a sale item in department 2 and prints the bar code.
    ASSERT_EQ(driver->ExcisableOperation(), 0);
    EXPECT_TRUE(Tape(tape).contains(QStringLiteral("4600000000001")));
    driver->SetOperationType(17); // a storno of a purchase does not fit a sale receipt
    EXPECT_EQ(driver->ExcisableOperation(), emu::receipt::kResultWrongOperation);
    driver->SetOperationType(4);
    EXPECT_EQ(driver->ExcisableOperation(), emu::receipt::kResultBadParameters);
    // Type 16 takes the 150 back out of the sale receipt, so the subtotal falls to 0; type 4 is
    // refused as a bad parameter.
    driver->SetOperationType(16);
    ASSERT_EQ(driver->ExcisableOperation(), 0);
    ASSERT_EQ(driver->CheckSubTotal(), 0);
    EXPECT_EQ(driver->Summ1(), 0);
}

TEST_F(Receipts, TheCloseWithTheControlCodeGivesTheFiscalSignAndNumber)
{
    ASSERT_EQ(Item(&TZelmar::Sale, 10, 1), 0);
    Pay({10});
    ASSERT_EQ(driver->CloseCheckWithKPK(), 0);
    const auto doc = Document(LastDocument());
    ASSERT_TRUE(doc);
    // The fiscal sign is zero-padded to 10 digits, then " #", then the document number padded to
    // 6. For example, sign 123 with document 5 gives "0000000123 #000005".
    EXPECT_EQ(driver->KPKStr(),
              QStringLiteral("%1 #%2").arg(doc->fiscalSign, 10, 10, QLatin1Char('0')).arg(doc->number, 6, 10, QLatin1Char('0')));
}

TEST_F(Receipts, AFiscalStorageReceiptOfPositions)
{
    driver->SetCheckType(0);
    ASSERT_EQ(driver->OpenCheck(), 0);
    const struct {
        double price;
        double quantity;
        int vat;
    } positions[] = {{120, 1, 1}, {110, 2, 2}, {50, 1.5, 4}};
    // The positions are 120 × 1 at VAT 1, 110 × 2 at VAT 2 and 50 × 1.5 at VAT 4, or 120 + 220 +
    // 75 = 415.
    for (const auto &p : positions) {
        driver->SetCheckType(1);
        driver->SetPrice(rub(p.price));
        driver->SetQuantity(p.quantity);
        driver->SetTax1(p.vat);
        driver->SetDepartment(0);
        driver->SetPaymentTypeSign(4);
        driver->SetPaymentItemSign(1);
        driver->SetSumm1Enabled(false);
        driver->SetTaxValueEnabled(false);
        driver->SetStringForPrinting(QStringLiteral("Позиция"));
        ASSERT_EQ(driver->FNOperation(), 0);
    }
    driver->SetCheckType(3);
    EXPECT_EQ(driver->FNOperation(), emu::receipt::kResultWrongOperation) << "a purchase in a sale receipt";
    driver->SetCheckType(1);
    // Payment item sign 28 is refused with kResultBadParameters.
    driver->SetPaymentItemSign(28);
    EXPECT_EQ(driver->FNOperation(), emu::receipt::kResultBadParameters);

    ASSERT_EQ(driver->CheckSubTotal(), 0);
    EXPECT_EQ(driver->Summ1(), rub(415));
    // 15 of the first payment and 400 of the second pay exactly 415.
    Pay({15, 400});
    driver->SetRoundingSumm(0);
    driver->SetTaxType(0);
    ASSERT_EQ(driver->FNCloseCheckEx(), 0);
    EXPECT_EQ(driver->Change(), 0);
    const auto doc = Document(driver->DocumentNumber());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->type, fn::kDocReceipt);
    EXPECT_EQ(quint32(driver->FiscalSign()), doc->fiscalSign);
    // 120 × 22/122 = 21.639 rounds to 21.64, and 220 × 10/110 = 20; the 75 at VAT 4 lands in the
    // turnover without VAT.
    EXPECT_EQ(CashReg(156), rub(21.64)) << "VAT 22% of sales";
    EXPECT_EQ(CashReg(160), rub(20)) << "VAT 10% of sales";
    EXPECT_EQ(CashReg(168), rub(75)) << "turnover without VAT";
    EXPECT_EQ(CashReg(kSalePayment1 + 1), rub(400));

    // A tax system the registration does not have, and more than one at once, are refused.
    ASSERT_EQ(Item(&TZelmar::Sale, 1, 1), 0);
    Pay({1});
    driver->SetTaxType(2);
    EXPECT_EQ(driver->FNCloseCheckEx(), emu::receipt::kResultNotAsRegistered);
    driver->SetTaxType(3);
    EXPECT_EQ(driver->FNCloseCheckEx(), emu::receipt::kResultBadParameters);
    driver->SetTaxType(1);
    ASSERT_EQ(driver->FNCloseCheckEx(), 0);
}

TEST_F(Receipts, TheReceiptDocumentCarriesItsPositionsAndPayments)
{
    ASSERT_EQ(Item(&TZelmar::Sale, 100, 2, 1, 1, QStringLiteral("Булка")), 0);
    ASSERT_EQ(Item(&TZelmar::Sale, 7, 1, 1, 0, QStringLiteral("Пакет")), 0);
    ASSERT_EQ(Item(&TZelmar::Storno, 7, 1, 1, 0, QStringLiteral("Пакет")), 0);
    Pay({150, 50});
    ASSERT_EQ(driver->CloseCheck(), 0);
    const auto doc = Document(LastDocument());
    ASSERT_TRUE(doc);

    // Top-level tags of the document's TLV, and the positions' names.
    std::multimap<int, QByteArray> tags;
    // Each top-level record is a 2-byte little-endian tag and a 2-byte little-endian length,
    // followed by that many value bytes. The walk stops once fewer than 4 bytes remain.
    for (qsizetype pos = 0; pos + 4 <= doc->tlv.size();) {
        const auto b = [&](qsizetype i) { return int(quint8(doc->tlv[pos + i])); };
        const int tag = b(0) | (b(1) << 8);
        const int length = b(2) | (b(3) << 8);
        tags.emplace(tag, doc->tlv.mid(pos + 4, length));
        pos += 4 + length;
    }
    ASSERT_EQ(tags.count(1059), 1u) << "the stornoed bag is no position";
    EXPECT_TRUE(tags.find(1059)->second.contains(QByteArray("\x81\xE3\xAB\xAA\xA0"))); // "Булка" in 866
    // The value bytes are read as a little-endian integer, starting from the last byte.
    const auto kopecks = [&](int tag) {
        const QByteArray v = tags.find(tag)->second;
        qint64 n = 0;
        for (qsizetype i = v.size() - 1; i >= 0; --i)
            n = n * 256 + quint8(v[i]);
        return n;
    };
    // Tag 1031 holds the 150.00 of the first payment and 1081 the 50.00 of the second. Tag 1102
    // holds 200 × 22/122 = 36.07, and tag 1020 holds the 200.00 total.
    EXPECT_EQ(kopecks(1031), 15000);
    EXPECT_EQ(kopecks(1081), 5000);
    EXPECT_EQ(kopecks(1102), 3607) << "VAT 22% of group 1";
    EXPECT_EQ(kopecks(1020), 20000);
}

TEST_F(Receipts, ABusyRegisterAnswersBusyAndChangesNothing)
{
    // The next receipt command answers 0x50, and nothing changes: no shift is opened. The retry
    // goes through.
    engine->setBusyReceipts(1);
    EXPECT_EQ(Item(&TZelmar::Sale, 5, 1), 0x50);
    EXPECT_EQ(EcrMode(), emu::kModeShiftClosed);
    ASSERT_EQ(Item(&TZelmar::Sale, 5, 1), 0);

    Pay({5});
    driver->SetTaxType(0);
    driver->SetRoundingSumm(0);
    // Two busy answers leave the receipt open; the third close goes through.
    engine->setBusyReceipts(2);
    EXPECT_EQ(driver->FNCloseCheckEx(), 50);
    EXPECT_EQ(driver->CloseCheck(), 0x50);
    EXPECT_EQ(EcrMode(), emu::kModeDocumentOpen);
    ASSERT_EQ(driver->FNCloseCheckEx(), 0);

    // Every second command answers busy once: each goes through on its second try.
    engine->setBusyReceipts(0, 2);
    int tries = 0;
    for (int i = 0; i < 4; ++i) {
        int rc;
        do {
            rc = Item(&TZelmar::Sale, 1, 1);
            ++tries;
        } while (rc == 0x50 && tries < 20);
        ASSERT_EQ(rc, 0);
    }
    EXPECT_EQ(tries, 7) << "the first goes through, then every second command is busy once";
}

TEST_F(Receipts, TheClosedReceiptEndsWithTheFiscalTrailerOfItsDocument)
{
    const qint64 tape = TapeEnd();
    ASSERT_EQ(Item(&TZelmar::Sale, 12.5, 2, 1, 1, QStringLiteral("Кофе")), 0);
    Pay({25});
    ASSERT_EQ(driver->CloseCheck(), 0);
    const auto doc = Document(LastDocument());
    ASSERT_TRUE(doc);
    const QStringList lines = Tape(tape).split(QLatin1Char('\n'));
    const auto at = [&](const QString &line) { return lines.indexOf(line); };
    // The number is right-aligned in a 40-character field after the 8-character label. The "ФП"
    // line pads to 46 after its 2 characters, so both lines are 48 characters wide.
    const qsizetype first = at(QStringLiteral("НОМЕР ФД%1").arg(doc->number, 40));
    ASSERT_GE(first, 0) << Tape(tape).toStdString();
    EXPECT_EQ(lines.mid(first, 4), QStringList({QStringLiteral("НОМЕР ФД%1").arg(doc->number, 40),
                                                QStringLiteral("ДАТА, ВРЕМЯ                     14.05.2024 14:30"),
                                                QStringLiteral("НОМЕР ФН                        9999078900012345"),
                                                QStringLiteral("ФП%1").arg(doc->fiscalSign, 46)}));
    // The three lines just above the trailer are the cash payment, the VAT of 25 × 22/122 = 4.508
    // (printed as 4.51) and the tax service's site line.
    EXPECT_EQ(lines.mid(first - 3, 3), QStringList({QStringLiteral("НАЛИЧНЫМИ                                 =25.00"),
                                                    QStringLiteral("НДС 22%                                    =4.51"),
                                                    QStringLiteral("АДРЕС САЙТА ФНС                 www.nalog.gov.ru")}))
        << "the document's other tags stay off the paper, all but the tax service's site";
}

TEST_F(Receipts, TheLastDocumentIsKeptAsTheJsonArrayOfItsTextLines)
{
    // Texts the JSON form escapes, and some it leaves as they are.
    const QStringList lines = {QStringLiteral("ИТОГ                                      =25.00"),
                               QStringLiteral("\"quoted\" and back\\slash"),
                               QStringLiteral("tab\tnew\nline\rcr\bback\fform"),
                               QString(QChar(0x01)) + QChar(0x1F) + QChar(0x7F) + QChar(0) + QStringLiteral("end"),
                               QString(QChar(0x2028)) + QChar(0xFFFF) + QChar(0xA0),
                               QStringLiteral("\U0001F600 four bytes in UTF-8"),
                               QString()};
    QString stored;
    QStringList printed;
    ASSERT_TRUE(engine->transact([&](emu::Store &s) {
        // Lines are written straight into the store, then remember keeps everything printed since
        // start in document.lastPrinted. The feed leaves no entry, and the empty line is kept as
        // an empty string.
        const qint64 start = emu::lastTapeId(s);
        emu::printLines(s, lines);
        emu::feedPaper(s, 2);
        emu::printLine(s, QStringLiteral("after the feed"));
        emu::printed::remember(s, start);
        stored = s.strValue(QStringLiteral("document.lastPrinted"));
        printed = emu::tapeTextLines(s, start);
    }));
    EXPECT_EQ(printed, lines + QStringList{QStringLiteral("after the feed")});
    // The stored text must equal Qt's compact JSON array of the same lines, so every control
    // character, quote and non-BMP character is escaped the same way.
    EXPECT_EQ(stored, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(printed)).toJson(QJsonDocument::Compact)));
    ASSERT_EQ(driver->RepeatDocument(), 0);
}

TEST_F(Receipts, ACopyOfTheLastDocument)
{
    // With no document printed yet, there is nothing to repeat.
    EXPECT_EQ(driver->RepeatDocument(), emu::receipt::kResultNothingToRepeat);
    ASSERT_EQ(Item(&TZelmar::Sale, 12.5, 2, 1, 0, QStringLiteral("Кофе")), 0);
    Pay({25});
    ASSERT_EQ(driver->CloseCheck(), 0);
    const qint64 tape = TapeEnd();
    ASSERT_EQ(driver->RepeatDocument(), 0);
    const QString copy = Tape(tape);
    // The copy starts with a "КОПИЯ" line and repeats the item and the total.
    EXPECT_EQ(copy.section(QLatin1Char('\n'), 0, 0).trimmed(), QStringLiteral("КОПИЯ"));
    EXPECT_TRUE(copy.contains(QStringLiteral("Кофе")));
    EXPECT_TRUE(copy.contains(QStringLiteral("=25.00")));
}

TEST_F(Receipts, AWrongPasswordIsRefused)
{
    driver->SetPassword(12345);
    // Password 12345 is refused with 0x4F for both a receipt line and a report.
    EXPECT_EQ(Item(&TZelmar::Sale, 5, 1), 0x4F);
    EXPECT_EQ(driver->PrintReportWithoutCleaning(), 0x4F);
}

} // namespace
