#pragma once
// Generated test receipts: the single test receipt of "Тестовый чек" and the runs of
// "Тестовые чеки" over one or more shifts, each value of a receipt fixed, drawn at random or
// cycled.
//
// Both run on the caller's thread through the driver object they are given. Between items,
// and while a busy register is asked again, they let the caller's interface run (processEvents)
// so that a stop request can arrive; a stop ends the run before the next shift or item, or
// between two tries of a busy call. A busy call is tried again after a pause for at most a
// minute; its last answer is then checked like any other. Counters are 64-bit: an unlimited
// run counts on until it is stopped.

#include "common/Errors.h"
#include "common/LangUtils.h"
#include "driver/wrapper/untDriver.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QString>
#include <functional>

// How a value of the receipts is chosen: the selected one, a random one for every use, or the
// values 1, 2, ... up to the selected one and round again.
enum class TApplyType { Exact = 0, Random = 1, Cycle = 2 };

struct TTestReceiptParams {
    int ReceiptType = 1; // 1..4: приход, возврат прихода, расход, возврат расхода
    TApplyType ReceiptTypeApplyType = TApplyType::Exact;
    int Department = 0; // 0..15
    TApplyType DepartmentApplyType = TApplyType::Exact;
    double Quantity = 1;
    bool RandomQuantity = false;
    Currency Price = 1000000;
    bool RandomPrice = false;
    qint64 OperationCount = 1;
    bool RandomOperationCount = false;
    qint64 ReceiptCount = 1;
    bool RandomReceiptCount = false;
    bool CloseDay = false;
    qint64 DayCount = 1;
    bool UnlimitedDayCount = false;
    int PaymentType = 1; // 1..16
    TApplyType PaymentApplyType = TApplyType::Exact;
    int SNO = 1;         // one bit
    int SNOIndex = 0;    // the position of SNO in its list (the bit's number)
    TApplyType SNOApplyType = TApplyType::Exact;
    QString PositionName = QStringLiteral(FIXED_("Товар")); // the item name printed on the receipt
    bool PositionAddNumber = true;
    int Tax = 1; // 1..6
    TApplyType TaxApplyType = TApplyType::Exact;
    int ItemType = 1; // calculation method 1..7
    TApplyType ItemTypeApplyType = TApplyType::Exact;
    int ItemSign = 1;      // subject of calculation (the number of the selected item)
    int ItemSignIndex = 0; // the position of the selected item in the list
    TApplyType ItemSignApplyType = TApplyType::Exact;
    bool QueryDocuments = false; // "Запрашивать док. и статус обмена"
};

struct TReceiptTestState {
    qint64 DayCount = 0; // shifts completed
    qint64 RecCount = 0; // receipts printed
    QDateTime StartTime;
};

// The subjects of calculation in the list of "Предм. расч.:", in order, with their numbers.
struct TItemSign {
    int Number;
    const char *Text;
};
extern const TItemSign ItemSigns[31];

// A run ended with an error of its own (a cycle bound below 1).
class ETestReceiptError : public EError {
public:
    using EError::EError;
};

// ((n - 1) mod m) + 1: 1, 2, ..., m, 1, 2 ... for n = 1, 2, 3 ...; ETestReceiptError when m < 1.
int GetCycleValue(qint64 n, int m);
// The receipt type of OpenCheck for a receipt type 1..4: 2 gives 2, 3 gives 1, 4 gives 3,
// anything else 0.
int CheckTypeToOldType(int ReceiptType);

// What a run needs from its page: let the interface run once, and wait a number of
// milliseconds while it runs.
struct TRunHooks {
    std::function<void()> ProcessEvents;
    std::function<void(int Milliseconds)> Wait;
    std::function<void()> Progress; // after every receipt
    std::function<qint64()> Now;    // a clock in milliseconds; the real one when not given
};

class TTestReceiptRunner {
public:
    // Busy answers are asked again after this pause, for at most a minute.
    static constexpr int BusyPauseMs = 50;
    static constexpr int DefaultBusyBoundMs = 60000;

    TTestReceiptRunner(TDriver &Driver, TRunHooks Hooks);

    // "Тестовые чеки": the shifts of receipts (see the Part's run). Checked calls that fail
    // raise EDriverCheck; a cycle bound below 1 raises ETestReceiptError; a stop ends quietly.
    // The port is unlocked on every way out.
    void Run(const TTestReceiptParams &Params);
    // "Тестовый чек": one receipt of SaleCount minimal sales, LineCount text lines after each.
    void PrintTestReceipt(qint64 SaleCount, qint64 LineCount);

    // Asks the run to stop at its next test; safe to call from the hooks.
    void Stop() { FStopped = true; }
    bool Stopped() const { return FStopped; }
    const TReceiptTestState &State() const { return FState; }
    // How long a busy call is asked again (tests shorten it).
    void SetBusyBound(int Milliseconds) { FBusyBoundMs = Milliseconds; }

private:
    struct EStopped {};

    void CheckStop();
    // Calls Method again while it answers BusyCode (see above), then checks the answer.
    void Retried(int (TZelmar::*Method)(), int BusyCode);
    void CancelLeftReceipt();
    void PrintDay(const TTestReceiptParams &Params);
    void PrintReceipt(const TTestReceiptParams &Params, qint64 Number, int Type);
    void PrintReceiptItem(const TTestReceiptParams &Params, qint64 Item, qint64 Number, int Type);
    int Choose(TApplyType Mode, int Selected, int RandomLow, int RandomHigh, qint64 Number);

    TDriver &FDriver;
    TRunHooks FHooks;
    QRandomGenerator FRandom;
    TReceiptTestState FState;
    bool FStopped = false;
    int FBusyBoundMs = DefaultBusyBoundMs;
    quint32 FDocumentNumber = 0;
};
