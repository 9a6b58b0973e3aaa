/*
 * Prints generated receipts through the driver. Run locks the port, cancels a receipt left open,
 * then calls PrintDay for each shift; PrintDay calls PrintReceipt for each receipt, and
 * PrintReceipt calls PrintReceiptItem for each position. Choose and GetCycleValue pick each value
 * as fixed, random or cycled by the receipt's number within its shift, so cycles restart with
 * every shift. Retried wraps every call that may answer busy, and CheckStop throws the private
 * EStopped that Run and PrintTestReceipt catch. FState counts shifts and receipts for the page,
 * while FDocumentNumber follows the document numbers when documents are queried.
 */
#include "testbench/pages/receipts/untTestReceipts.h"

#include "common/LangUtils.h"

#include <QElapsedTimer>

namespace {

constexpr int kModeDocumentOpen = 8;
constexpr int kResultBusy = 80;
constexpr int kResultStorageBusy = 50;
constexpr int kRandomReceipts = 100;
constexpr int kRandomOperations = 20;
constexpr int kRandomDepartments = 15;
constexpr int kTaxes = 6;
constexpr int kItemTypes = 7;
constexpr int kPaymentTypes = 16;
constexpr int kMaxNameLength = 128;
// Random tax systems are drawn from this list, which includes 0; cycled ones are single bits only,
// built in PrintReceipt.
constexpr int kRandomTaxSystems[] = {0, 1, 2, 4, 8};
constexpr qint64 kMaxBarcode = 1234567889;
constexpr Currency kRandomPriceLow = 10000;     // 1.0000
constexpr Currency kRandomPriceHigh = 10010000; // 1001.0000, not included

} // namespace

// Cycled signs walk this table by position, not by number: ItemSignIndex 27 gives the bound 28,
// which prints numbers 1 to 27 and then 30, since 28 and 29 are absent.
const TItemSign ItemSigns[31] = {
    {1, N_("1. Товар")},
    {2, N_("2. Подакцизный товар")},
    {3, N_("3. Работа")},
    {4, N_("4. Услуга")},
    {5, N_("5. Ставка азартной игры")},
    {6, N_("6. Выигрыш азартной игры")},
    {7, N_("7. Лотерейный билет")},
    {8, N_("8. Выигрыш лотереи")},
    {9, N_("9. Предоставление РИД")},
    {10, N_("10. Платеж")},
    {11, N_("11. Агентское вознаграждение")},
    {12, N_("12. Выплата")},
    {13, N_("13. Иной предмет расчета")},
    {14, N_("14. Имущественное право")},
    {15, N_("15. Внереализационный доход")},
    {16, N_("16. Страховые взносы")},
    {17, N_("17. Торговый сбор")},
    {18, N_("18. Курортный сбор")},
    {19, N_("19. Залог")},
    {20, N_("20. Расход")},
    {21, N_("21. Взносы на ОПС ИП")},
    {22, N_("22. Взносы на ОПС")},
    {23, N_("23. Взносы на ОМС ИП")},
    {24, N_("24. Взносы на ОМС")},
    {25, N_("25. Взносы на ОСС")},
    {26, N_("26. Платеж казино")},
    {27, N_("27. Выдача ДС")},
    {30, N_("30. АТНМ")},
    {31, N_("31. АТМ")},
    {32, N_("32. ТНМ")},
    {33, N_("33. ТМ")},
};

int GetCycleValue(qint64 n, int m)
{
    // A bound of 0 or below is refused because the modulo below would divide by zero or yield
    // values under 1; for example, a department cycled with a selected 0 ends here.
    if (m < 1)
        throw ETestReceiptError(GetRes(N_("Нет значений для перебора: выберите значение больше 0")));
    // Example: with m = 3, n = 1, 2, 3, 4 gives 1, 2, 3, 1; callers count n from 1, because n = 0
    // would give 0.
    return int((n - 1) % m) + 1;
}

int CheckTypeToOldType(int ReceiptType)
{
    switch (ReceiptType) {
    case 2: return 2;
    case 3: return 1;
    case 4: return 3;
    default: return 0;
    }
}

TTestReceiptRunner::TTestReceiptRunner(TDriver &Driver, TRunHooks Hooks)
    : FDriver(Driver), FHooks(std::move(Hooks)), FRandom(quint32(QDateTime::currentMSecsSinceEpoch()))
{
}

void TTestReceiptRunner::CheckStop()
{
    if (FStopped)
        throw EStopped{};
}

void TTestReceiptRunner::Retried(int (TZelmar::*Method)(), int BusyCode)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // An injected clock lets tests run through the bound without real waiting; otherwise the timer
    // started just above measures it.
    const auto now = FHooks.Now ? FHooks.Now : [&elapsed] { return elapsed.elapsed(); };
    const qint64 start = now();
    int rc = (FDriver.*Method)();
    // The first try is sent at once, and each later try follows a BusyPauseMs pause and a stop
    // test, so a stop between tries leaves the call unsent. Once the bound has passed, the last
    // busy answer goes to Check like any other answer.
    while (rc == BusyCode && now() - start < FBusyBoundMs) {
        FHooks.Wait(BusyPauseMs);
        CheckStop();
        rc = (FDriver.*Method)();
    }
    FDriver.Check(rc);
}

void TTestReceiptRunner::CancelLeftReceipt()
{
    FDriver.Check(FDriver.GetECRStatus());
    // Only an open document is cancelled, so a receipt left open by a stopped run cannot block the
    // new one; every other mode passes untouched.
    if (FDriver.ECRMode() == kModeDocumentOpen)
        FDriver.Check(FDriver.SysAdminCancelCheck());
}

int TTestReceiptRunner::Choose(TApplyType Mode, int Selected, int RandomLow, int RandomHigh, qint64 Number)
{
    switch (Mode) {
    case TApplyType::Exact: return Selected;
    // QRandomGenerator::bounded excludes its upper end, hence the + 1: low 1 and high 16 draw from
    // 1..16.
    case TApplyType::Random: return int(FRandom.bounded(RandomLow, RandomHigh + 1));
    // Cycle uses the selection as its bound: a selected 4 gives 1, 2, 3, 4, 1 for receipts 1 to 5.
    case TApplyType::Cycle: return GetCycleValue(Number, Selected);
    }
    return Selected;
}

void TTestReceiptRunner::Run(const TTestReceiptParams &Params)
{
    FState = {};
    FState.StartTime = QDateTime::currentDateTime();
    FStopped = false;
    // The loop is endless only when shifts are closed and their count is unlimited. Without
    // CloseDay there is a single pass with no report, whatever DayCount holds.
    const bool limited = !(Params.CloseDay && Params.UnlimitedDayCount);
    const qint64 days = Params.CloseDay ? Params.DayCount : 1;

    FDriver.Check(FDriver.LockPort());
    try {
        CancelLeftReceipt();
        FDriver.Check(FDriver.WaitForPrinting());
        if (Params.QueryDocuments) {
            FDriver.Check(FDriver.FNGetStatus());
            // This starting number is raised by each receipt and each shift report, so every later
            // FNFindDocument asks for the document that was just closed.
            FDocumentNumber = quint32(FDriver.DocumentNumber());
        }
        while (true) {
            CheckStop();
            if (limited && FState.DayCount >= days)
                break;
            PrintDay(Params);
            ++FState.DayCount;
        }
    } catch (const EStopped &) {
        // A stop ends the run quietly, the current receipt left open.
    } catch (...) {
        // Any other error unlocks the port before it propagates; a stop falls through to the same
        // unlock below.
        FDriver.UnlockPort();
        throw;
    }
    FDriver.UnlockPort();
}

void TTestReceiptRunner::PrintDay(const TTestReceiptParams &Params)
{
    CheckStop();
    // A random count in 1..kRandomReceipts is drawn anew for every shift.
    const qint64 count = Params.RandomReceiptCount ? FRandom.bounded(1, kRandomReceipts + 1) : Params.ReceiptCount;
    for (qint64 r = 1; r <= count; ++r) {
        int type = Params.ReceiptType;
        // Cycle runs the types from 1 up to the selected one by receipt number, so a selected 4
        // does reach the return of a purchase.
        if (Params.ReceiptTypeApplyType == TApplyType::Random)
            type = int(FRandom.bounded(1, 4)); // the return of a purchase is never drawn
        else if (Params.ReceiptTypeApplyType == TApplyType::Cycle)
            type = GetCycleValue(r, Params.ReceiptType);
        PrintReceipt(Params, r, type);
        ++FState.RecCount;
        // Progress runs after the counter is raised, so the page sees a count that includes this
        // receipt.
        if (FHooks.Progress)
            FHooks.Progress();
    }
    if (Params.CloseDay) {
        Retried(&TZelmar::PrintReportWithCleaning, kResultBusy);
        // The report counts as a document, which keeps FDocumentNumber in step for the next
        // shift's queries.
        ++FDocumentNumber;
    }
    FDriver.Check(FDriver.WaitForPrinting());
}

void TTestReceiptRunner::PrintReceipt(const TTestReceiptParams &Params, qint64 Number, int Type)
{
    // OpenCheck is given the converted type code, while each position below is given the 1..4 type
    // itself.
    FDriver.SetCheckType(CheckTypeToOldType(Type));
    FDriver.Check(FDriver.OpenCheck());

    const qint64 items = Params.RandomOperationCount ? FRandom.bounded(1, kRandomOperations + 1) : Params.OperationCount;
    for (qint64 i = 1; i <= items; ++i) {
        // A stop is tested before each item, so it leaves the receipt open with the items printed
        // so far.
        CheckStop();
        PrintReceiptItem(Params, i, Number, Type);
    }

    FDriver.SetStringForPrinting(QStringLiteral("%1 #%2 ").arg(GetRes(N_("Чек"))).arg(Number));
    Retried(&TZelmar::CheckSubTotal, kResultBusy);

    // The subtotal becomes the whole payment of one kind. All twenty sums are zeroed first, so
    // none left over from an earlier receipt adds to it.
    const Currency amount = FDriver.Summ1();
    void (TZelmar::*const sums[])(Currency) = {
        &TZelmar::SetSumm1,  &TZelmar::SetSumm2,  &TZelmar::SetSumm3,  &TZelmar::SetSumm4,  &TZelmar::SetSumm5,
        &TZelmar::SetSumm6,  &TZelmar::SetSumm7,  &TZelmar::SetSumm8,  &TZelmar::SetSumm9,  &TZelmar::SetSumm10,
        &TZelmar::SetSumm11, &TZelmar::SetSumm12, &TZelmar::SetSumm13, &TZelmar::SetSumm14, &TZelmar::SetSumm15,
        &TZelmar::SetSumm16, &TZelmar::SetSumm17, &TZelmar::SetSumm18, &TZelmar::SetSumm19, &TZelmar::SetSumm20};
    for (auto set : sums)
        (FDriver.*set)(0);
    // Under Cycle a selected payment type 3 pays receipts 1 to 4 with sums 1, 2, 3, 1.
    const int payment = Choose(Params.PaymentApplyType, Params.PaymentType, 1, kPaymentTypes, Number);
    (FDriver.*sums[payment - 1])(amount);

    FDriver.SetTax1(0);
    FDriver.SetTax2(0);
    FDriver.SetTax3(0);
    FDriver.SetTax4(0);
    FDriver.SetRoundingSumm(0);
    void (TZelmar::*const taxValues[])(Currency) = {
        &TZelmar::SetTaxValue1, &TZelmar::SetTaxValue2, &TZelmar::SetTaxValue3, &TZelmar::SetTaxValue4,
        &TZelmar::SetTaxValue5, &TZelmar::SetTaxValue6, &TZelmar::SetTaxValue7, &TZelmar::SetTaxValue8,
        &TZelmar::SetTaxValue9, &TZelmar::SetTaxValue10};
    for (auto set : taxValues)
        (FDriver.*set)(0);
    FDriver.SetDiscountOnCheck(0);

    int taxType = Params.SNO;
    // Random draws from kRandomTaxSystems; Cycle walks the bits up to the selected one, so
    // SNOIndex 2 gives 1, 2, 4, 1 over receipts 1 to 4.
    if (Params.SNOApplyType == TApplyType::Random)
        taxType = kRandomTaxSystems[FRandom.bounded(int(std::size(kRandomTaxSystems)))];
    else if (Params.SNOApplyType == TApplyType::Cycle)
        taxType = 1 << (GetCycleValue(Number, Params.SNOIndex + 1) - 1);
    FDriver.SetTaxType(taxType);
    // Closing retries on kResultStorageBusy rather than on kResultBusy.
    Retried(&TZelmar::FNCloseCheckEx, kResultStorageBusy);

    if (Params.QueryDocuments) {
        // Each closed receipt is the next document, so the number is raised before it is looked
        // up.
        ++FDocumentNumber;
        FDriver.SetDocumentNumber(int(FDocumentNumber));
        FDriver.Check(FDriver.FNFindDocument());
        FDriver.Check(FDriver.FNGetInfoExchangeStatus());
    }
    FDriver.Check(FDriver.WaitForPrinting());
}

void TTestReceiptRunner::PrintReceiptItem(const TTestReceiptParams &Params, qint64 Item, qint64 Number, int Type)
{
    // A random price lies from kRandomPriceLow up to, but not including, kRandomPriceHigh; a
    // random quantity lies in [1, 11).
    FDriver.SetPrice(Params.RandomPrice ? Currency(FRandom.bounded(qint64(kRandomPriceLow), qint64(kRandomPriceHigh)))
                                        : Params.Price);
    FDriver.SetQuantity(Params.RandomQuantity ? 1.0 + FRandom.bounded(10.0) : Params.Quantity);
    // Random departments include 0, unlike the other drawn values. Cycle uses the receipt number,
    // not the item, so every item of a receipt shares a cycled value, while Random draws anew for
    // each item.
    FDriver.SetDepartment(Choose(Params.DepartmentApplyType, Params.Department, 0, kRandomDepartments, Number));
    FDriver.SetTax1(Choose(Params.TaxApplyType, Params.Tax, 1, kTaxes, Number));
    FDriver.SetPaymentTypeSign(Choose(Params.ItemTypeApplyType, Params.ItemType, 1, kItemTypes, Number));
    int sign = Params.ItemSign;
    if (Params.ItemSignApplyType == TApplyType::Random)
        sign = ItemSigns[FRandom.bounded(int(std::size(ItemSigns)))].Number;
    else if (Params.ItemSignApplyType == TApplyType::Cycle)
        sign = ItemSigns[GetCycleValue(Number, Params.ItemSignIndex + 1) - 1].Number;
    FDriver.SetPaymentItemSign(sign);
    FDriver.SetTax2(0);
    FDriver.SetTax3(0);
    FDriver.SetTax4(0);
    FDriver.SetSumm1(0);
    FDriver.SetSumm2(0);
    FDriver.SetBarCode(QString::number(FRandom.bounded(kMaxBarcode + 1)));
    FDriver.SetSumm1Enabled(false);
    FDriver.SetTaxValueEnabled(false);
    FDriver.SetCheckType(Type);
    // With numbering on, item 2 named Товар prints as "2 Товар"; the result is cut to
    // kMaxNameLength characters.
    const QString name = Params.PositionAddNumber ? QStringLiteral("%1 %2").arg(Item).arg(Params.PositionName) : Params.PositionName;
    FDriver.SetStringForPrinting(name.left(kMaxNameLength));
    Retried(&TZelmar::FNOperation, kResultBusy);
    // Running events once per item is what lets a stop request arrive in the middle of a receipt.
    FHooks.ProcessEvents();
}

void TTestReceiptRunner::PrintTestReceipt(qint64 SaleCount, qint64 LineCount)
{
    // Only the stop flag is reset; FState is left as it was.
    FStopped = false;
    FDriver.Check(FDriver.LockPort());
    try {
        CancelLeftReceipt();
        const QString sale = GetRes(N_("Продажа"));
        const QString line = GetRes(N_("строка"));
        for (qint64 s = 1; s <= SaleCount; ++s) {
            FDriver.Check(FDriver.WaitForPrinting());
            FDriver.SetPrice(100);    // 0.01
            FDriver.SetQuantity(0.001);
            FDriver.SetDepartment(1);
            FDriver.SetTax1(0);
            FDriver.SetTax2(0);
            FDriver.SetTax3(0);
            FDriver.SetTax4(0);
            FDriver.SetStringForPrinting(QStringLiteral("%1 № %2").arg(sale).arg(s));
            Retried(&TZelmar::Sale, kResultBusy);
            FDriver.SetUseJournalRibbon(false);
            FDriver.SetUseReceiptRibbon(true);
            for (qint64 l = 1; l <= LineCount; ++l) {
                FDriver.SetStringForPrinting(QStringLiteral("%1 № %2, %3 %4").arg(sale).arg(s).arg(line).arg(l));
                FDriver.Check(FDriver.PrintString());
                FHooks.ProcessEvents();
                CheckStop();
            }
            FHooks.ProcessEvents();
            CheckStop();
        }
        // The receipt is closed with zero in Summ1 and an empty text after the last sale.
        FDriver.SetSumm1(0);
        FDriver.SetStringForPrinting(QString());
        Retried(&TZelmar::CloseCheck, kResultBusy);
    } catch (const EStopped &) {
        // Stopped: the receipt stays open, as with a stopped run.
    } catch (...) {
        FDriver.UnlockPort();
        throw;
    }
    FDriver.UnlockPort();
}
