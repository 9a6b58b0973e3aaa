/*
 * Builds the page from two integer fields and one print button. A click prints one test receipt
 * through a TTestReceiptRunner inside RunPageLoop, reading both counts only when the run starts.
 */
#include "testbench/pages/receipts/fmuTestReceipt.h"

#include "common/LangUtils.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageLoop.h"
#include "testbench/pages/receipts/untTestReceipts.h"
#include "testbench/shell/untPageKit.h"

#include <QLineEdit>

namespace {

using F = TField<TfmTestReceipt>;
using B = TButton<TfmTestReceipt>;

const F kFields[] = {
    F::Int(&TfmTestReceipt::edtSaleCount, "edtSaleCount", N_("Количество продаж:"), "3"),
    F::Int(&TfmTestReceipt::edtLineCount, "edtLineCount", N_("Количество строк:"), "5"),
};

const B kButtons[] = {
    B("btnPrint", N_("Печать чека")).Click(&TfmTestReceipt::btnPrintClick),
};

} // namespace

TfmTestReceipt::TfmTestReceipt(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Тестовый чек"));
    SetPageLayout(this, Column({FieldGrid(this, kFields), ButtonRow(this, kButtons), Stretch()}));
}

void TfmTestReceipt::btnPrintClick()
{
    // The loop lets events run while printing, so a second click could otherwise start a nested
    // run; FRunning is cleared by the last callback.
    if (FRunning)
        return;
    FRunning = true;
    TTestReceiptRunner *running = nullptr;
    RunPageLoop(
        this, [&running] { if (running) running->Stop(); },
        [&](TPageLoop &loop) {
            const qint64 sales = FieldValue(edtSaleCount).toLongLong();
            const qint64 lines = FieldValue(edtLineCount).toLongLong();
            // The hooks pass ProcessEvents and Wait to the page loop and leave Now empty, so
            // Retried falls back to its own timer.
            TTestReceiptRunner runner(*Driver(), {[&] { loop.ProcessEvents(); }, [&](int ms) { loop.Wait(ms); }, {}});
            running = &runner;
            runner.PrintTestReceipt(sales, lines);
            running = nullptr;
        },
        [this] { FRunning = false; });
}
