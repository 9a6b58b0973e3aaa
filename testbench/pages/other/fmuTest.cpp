/*
 * Runs a stress loop against the register on a TPageWorker thread while the page shows progress.
 * btnStartClick resets the shared counters, copies the settings and takes a driver reference, then
 * starts Execute on the worker with Completed as its completion. Meanwhile a 300 ms display timer
 * calls UpdateDisplay. Passed records each call's result code and counts failures. The last
 * description is kept under FLastErrorLock, because the worker writes it while the page reads it.
 */
#include "testbench/pages/other/fmuTest.h"

#include "common/BinUtils.h"
#include "common/LangUtils.h"
#include "common/NotifyThread.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"
#include "testbench/shell/untPageWorker.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>

#include <random>

namespace {

using F = TField<TfmTest>;
using B = TButton<TfmTest>;

constexpr int kDisplayIntervalMs = 300;
constexpr int kLinesPerPass = 10;
// Line lengths run 0..39 inclusive, so a random line can be empty.
constexpr int kMaxLineLength = 39;
// Random text: character codes 192..211 of code page 1251 (А..У).
constexpr int kFirstChar = 192;
constexpr int kLastChar = 211;
// Registers 193..208 inclusive: sixteen GetCashReg calls in each pass.
constexpr int kFirstRegister = 193;
constexpr int kLastRegister = 208;
constexpr int kSaleReceipt = 0;

const F kFields[] = {
    F::Int(&TfmTest::edtCount, "edtCount", N_("Количество проходов:"), "10"),
    F::Check(&TfmTest::chkStopOnError, "chkStopOnError", N_("Останавливать при ошибке")),
    F::Output(&TfmTest::lblRepCount, "lblRepCount", N_("Выполнено проходов:")),
    F::Output(&TfmTest::lblErrorCount, "lblErrorCount", N_("Ошибок:")),
    F::Output(&TfmTest::lblError, "lblError", N_("Последняя ошибка:")),
};

const B kButtons[] = {
    B("btnStart", N_("Начать")).Into(&TfmTest::btnStart).Click(&TfmTest::btnStartClick),
    B("btnStop", N_("Прервать")).Into(&TfmTest::btnStop).Click(&TfmTest::btnStopClick),
};

// Draws a length, then that many single-byte codes from 192..211; a length of 3 gives three
// characters from А..У once BytesToString turns the bytes into text.
QString RandomLine(std::mt19937 &Random)
{
    std::uniform_int_distribution<int> length(0, kMaxLineLength);
    std::uniform_int_distribution<int> code(kFirstChar, kLastChar);
    QByteArray bytes;
    for (int i = length(Random); i > 0; --i)
        bytes.append(char(code(Random)));
    return BytesToString(bytes);
}

} // namespace

TfmTest::TfmTest(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Тест"));
    SetPageLayout(this, Column({FieldGrid(this, kFields), ButtonRow(this, kButtons), Stretch()}));
    // While the loop runs, "Начать" and the stop-on-error choice it copied stay disabled.
    FWorker = std::make_unique<TPageWorker>(this, btnStart, btnStop, std::vector<QWidget *>{chkStopOnError, edtCount});
    FWorker->SetDisplay(kDisplayIntervalMs, [this] { UpdateDisplay(); });
}

TfmTest::~TfmTest()
{
    FWorker.reset(); // stops and joins the worker; its completion is dropped
}

bool TfmTest::Running() const { return FWorker->Running(); }

void TfmTest::closeEvent(QCloseEvent *Event)
{
    // The loop is stopped before the base class handles the close, so the worker is not left
    // calling the driver for a closing page.
    FWorker->Stop();
    TPage::closeEvent(Event);
}

void TfmTest::btnStartClick()
{
    RunOperation([this] {
        // The pass count first: a count that is not a number starts nothing.
        const qint64 total = FieldValue(edtCount).toLongLong();
        // The worker is halted before the shared state below is reset and a new run is started.
        FWorker->Halt();
        FRepCount = 0;
        FRepTotal = total;
        {
            QMutexLocker lock(&FLastErrorLock);
            FLastError.clear();
        }
        lblError->clear();
        FStopOnError = chkStopOnError->isChecked();
        FErrorCount = 0;
        FLastResult = 0;
        // The driver reference is copied into the worker's lambda, so the worker holds its own
        // pointer for the whole run; Completed later moves FDriver out.
        FDriver = DriverRef();
        FWorker->Start([this, driver = FDriver](const TNotifyThread &thread) { Execute(thread, *driver); },
                       [this] { Completed(); });
    });
}

void TfmTest::btnStopClick() { FWorker->Stop(); }

// Every result is stored in FLastResult, 0 included, so after a run it holds the last call's code.
// The description is fetched before the lock is taken, so no driver call is made while holding it.
bool TfmTest::Passed(TDriver &d, int Result)
{
    FLastResult = Result;
    if (Result == 0)
        return true;
    ++FErrorCount;
    const QString description = d.ResultCodeDescription();
    QMutexLocker lock(&FLastErrorLock);
    FLastError = description;
    return false;
}

void TfmTest::Execute(const TNotifyThread &Thread, TDriver &d)
{
    // Seeded once per run from random_device, so each run prints different text.
    std::mt19937 random(std::random_device{}());
    const bool stopOnError = FStopOnError;
    // With FRepTotal at 0 or less, pass (1, 2, 3, …) never equals it, and only termination or a
    // stop-on-error return ends the loop. With 3, the loop returns after the third pass.
    while (!Thread.Terminated()) {
        const qint64 pass = ++FRepCount;
        // Lines of random text; a failed line with stop-on-error leaves the printing only.
        for (int line = 0; line < kLinesPerPass && !Thread.Terminated(); ++line) {
            d.SetStringForPrinting(RandomLine(random));
            // A failed PrintString skips its WaitForPrinting. Without stop-on-error, the loop
            // simply moves on to the next line.
            if (!Passed(d, d.PrintString()) && stopOnError)
                break;
            Passed(d, d.WaitForPrinting());
        }
        d.SetCutType(true);
        // A failed cut, open or cancel with stop-on-error ends the whole run, while a failed line
        // or register read only ends its own inner loop.
        if (!Passed(d, d.CutCheck()) && stopOnError)
            return;
        Passed(d, d.WaitForPrinting());
        for (int reg = kFirstRegister; reg <= kLastRegister; ++reg) {
            d.SetRegisterNumber(reg);
            if (!Passed(d, d.GetCashReg()) && stopOnError)
                break;
        }
        d.SetCheckType(kSaleReceipt);
        if (!Passed(d, d.OpenCheck()) && stopOnError)
            return;
        // A stop request between OpenCheck and CancelCheck returns before the cancel is sent.
        if (Thread.Terminated())
            return;
        if (!Passed(d, d.CancelCheck()) && stopOnError)
            return;
        if (pass == FRepTotal)
            return;
    }
}

void TfmTest::Completed()
{
    // FDriver is moved out, so the page drops its reference; Disconnect runs inside RunGuarded.
    std::shared_ptr<TDriver> driver = std::move(FDriver);
    RunGuarded([&driver] { driver->Disconnect(); });
    UpdateDisplay();
    // The error line appears only when stop-on-error was set and the last recorded code is
    // nonzero; it shows the code, a comma and the last description.
    if (FLastResult != 0 && FStopOnError) {
        QMutexLocker lock(&FLastErrorLock);
        lblError->setText(GetRes("Ошибка: ") + QString::number(FLastResult.load()) + QStringLiteral(", ") + FLastError);
    }
}

void TfmTest::UpdateDisplay()
{
    lblRepCount->setText(QString::number(FRepCount.load()));
    lblErrorCount->setText(QString::number(FErrorCount.load()));
}
