/*
 * Runs a status-request loop on a worker thread to measure the link's speed and error rate, plus a
 * separate print test that times 100 printed lines. Start halts any running loop, resets the
 * counters shared between the threads, sets the driver's request options and starts TPageWorker
 * with a held driver reference. The loop body updates the counters, and UpdateDisplay, registered
 * with a 300 ms interval, copies them into the fields. Stop and closing the page stop the worker.
 * When it completes, Completed disconnects the driver it used; on destruction that completion is
 * dropped.
 */
#include "testbench/pages/status/fmuConnectionTest.h"

#include "common/LangUtils.h"
#include "common/NotifyThread.h"
#include "common/NumberText.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"
#include "testbench/shell/untPageWorker.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>

namespace {

using F = TField<TfmConnectionTest>;
using B = TButton<TfmConnectionTest>;

// Refresh period of the counter fields, in milliseconds.
constexpr int kDisplayIntervalMs = 300;
constexpr int kPrintTestLines = 100;
// StatusCommand values.
constexpr int kStatusShort = 1;
constexpr int kStatusLong = 2;

// Uses the steady clock, so elapsed times do not jump when the wall clock is changed.
qint64 NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const F kLoopFields[] = {
    F::Output(&TfmConnectionTest::edtRepCount, "edtRepCount", N_("Количество повторов:")),
    F::Output(&TfmConnectionTest::edtErrCount, "edtErrCount", N_("Количество ошибок:")),
    F::Output(&TfmConnectionTest::edtSpeed, "edtSpeed", N_("Скорость, команд в секунду:")),
    F::Output(&TfmConnectionTest::edtErrRate, "edtErrRate", N_("Процент ошибок:")),
    F::Output(&TfmConnectionTest::edtTestTime, "edtTestTime", N_("Время теста, с:")),
    F::Output(&TfmConnectionTest::edtCommandTime, "edtCommandTime", N_("Время команды, мс:")),
    F::Check(&TfmConnectionTest::chkFNConnection, "chkFNConnection", N_("Связь с ФН")),
    F::Check(&TfmConnectionTest::chkShortRequest, "chkShortRequest", N_("Использовать короткий запрос")),
    F::Check(&TfmConnectionTest::chkStopOnError, "chkStopOnError", N_("Остановка при ошибке")),
};

const B kLoopButtons[] = {
    B("btnStart", N_("Начать")).Into(&TfmConnectionTest::btnStart).Click(&TfmConnectionTest::btnStartClick),
    B("btnStop", N_("Прервать")).Into(&TfmConnectionTest::btnStop).Click(&TfmConnectionTest::btnStopClick),
};

const F kPrintFields[] = {
    F::Output(&TfmConnectionTest::edtPrintTestTime, "edtPrintTestTime", N_("Время теста, мс:")),
};

const B kPrintButtons[] = {
    B("btnConnectionTest", N_("Тест соединения")).Into(&TfmConnectionTest::btnConnectionTest)
        .Click(&TfmConnectionTest::btnConnectionTestClick),
};

} // namespace

// Integer result, and 0 when no time has passed instead of a division by zero. For 250 commands in
// 2000 ms: 250*1000/2000 = 125.
qint64 CommandsPerSecond(qint64 Repetitions, qint64 ElapsedMs)
{
    return ElapsedMs > 0 ? Repetitions * 1000 / ElapsedMs : 0;
}

// Truncates: 2000 ms over 3 commands gives 666.
qint64 MillisecondsPerCommand(qint64 ElapsedMs, qint64 Repetitions)
{
    return Repetitions > 0 ? ElapsedMs / Repetitions : 0;
}

// A percentage, not a fraction: 3 errors in 200 requests give 1.5.
double ErrorPercent(qint64 Errors, qint64 Repetitions)
{
    return Repetitions > 0 ? double(Errors) * 100.0 / double(Repetitions) : 0.0;
}

TfmConnectionTest::TfmConnectionTest(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Проверка связи"));
    SetPageLayout(this, Column({Group(N_("Проверка связи"), Column({FieldGrid(this, kLoopFields), ButtonRow(this, kLoopButtons)})),
                                Group(N_("Тест соединения"), Column({Note(N_("Тест печатает 100 строк и выдает общее время печати.")),
                                                                      FieldGrid(this, kPrintFields), ButtonRow(this, kPrintButtons)})),
                                Stretch()}));
    // While the loop runs, "Начать" and the two boxes it reads once stay disabled.
    FWorker = std::make_unique<TPageWorker>(this, btnStart, btnStop, std::vector<QWidget *>{chkFNConnection, chkStopOnError});
    FWorker->SetDisplay(kDisplayIntervalMs, [this] { UpdateDisplay(); });
    // The loop reads the short-request choice on every pass: it gets the box's state this way.
    connect(chkShortRequest, &QCheckBox::toggled, this, [this](bool On) { FShortRequest = On; });
}

TfmConnectionTest::~TfmConnectionTest()
{
    FWorker.reset(); // stops and joins the worker; its completion is dropped
}

bool TfmConnectionTest::Running() const { return FWorker->Running(); }

void TfmConnectionTest::closeEvent(QCloseEvent *Event)
{
    FWorker->Stop();
    TPage::closeEvent(Event);
}

void TfmConnectionTest::btnStartClick()
{
    RunOperation([this] {
        // A loop still running is stopped and waited for before the counters start again.
        FWorker->Halt();
        // The counters reset only after the halt, so a pass of the old loop cannot count into the
        // new run.
        FRepCount = 0;
        FErrCount = 0;
        FLastResult = 0;
        FElapsed = 0;
        FSpeed = 0;
        FErrRate = 0.0;
        // These flags are copied once for the loop. FShortRequest is also kept current during the
        // run by the toggled connection made in the constructor.
        FStopOnError = chkStopOnError->isChecked();
        FCheckFN = chkFNConnection->isChecked();
        FShortRequest = chkShortRequest->isChecked();

        // FDriver keeps this reference until Completed moves it out.
        FDriver = DriverRef();
        FDriver->SetCheckFMConnection(chkFNConnection->isChecked());
        FDriver->SetStatusCommand(chkShortRequest->isChecked() ? kStatusShort : kStatusLong);

        // Elapsed time counts from here, just before the worker starts.
        FStartTick = NowMs();
        // The worker holds its own reference to the driver object for as long as it runs.
        FWorker->Start([this, driver = FDriver](const TNotifyThread &thread) { Execute(thread, *driver); },
                       [this] { Completed(); });
    });
}

void TfmConnectionTest::btnStopClick() { FWorker->Stop(); }

void TfmConnectionTest::Execute(const TNotifyThread &Thread, TDriver &d)
{
    // Each pass makes exactly one request. The loop ends only when the thread is terminated or,
    // with stop on error, after a failing request.
    while (!Thread.Terminated()) {
        const qint64 repetitions = ++FRepCount;
        int result;
        // The FN check takes precedence over the short-request choice, whatever that box shows.
        if (FCheckFN)
            result = d.FNGetStatus();
        else if (FShortRequest)
            result = d.GetShortECRStatus();
        else
            result = d.GetDeviceMetrics();
        FLastResult = result;
        // A nonzero result counts as an error. Otherwise the current count is read unchanged.
        const qint64 errors = result != 0 ? ++FErrCount : FErrCount.load();
        const qint64 elapsed = NowMs() - FStartTick;
        FElapsed = elapsed;
        // While elapsed is still 0, speed and rate keep their previous values, and stop on error
        // is not applied. So a request that fails within the first millisecond lets the loop go
        // on.
        if (elapsed > 0) {
            FSpeed = CommandsPerSecond(repetitions, elapsed);
            FErrRate = ErrorPercent(errors, repetitions);
            if (result != 0 && FStopOnError)
                break;
        }
    }
}

void TfmConnectionTest::Completed()
{
    // Moving the reference out leaves FDriver empty before the disconnect, and the local copy
    // keeps the driver alive for the call.
    std::shared_ptr<TDriver> driver = std::move(FDriver);
    RunGuarded([&driver] { driver->Disconnect(); });
}

void TfmConnectionTest::UpdateDisplay()
{
    // Each counter is read once, so the command time below uses the same pair of values as the
    // fields, even though the loop keeps changing them.
    const qint64 repetitions = FRepCount;
    const qint64 elapsed = FElapsed;
    edtRepCount->setText(QString::number(repetitions));
    edtErrCount->setText(QString::number(FErrCount.load()));
    edtSpeed->setText(QString::number(FSpeed.load()));
    edtErrRate->setText(FloatToStrF(FErrRate.load(), 2));
    // Whole seconds, truncated: 2999 ms shows 2.
    edtTestTime->setText(QString::number(elapsed / 1000));
    edtCommandTime->setText(QString::number(MillisecondsPerCommand(elapsed, repetitions)));
}

void TfmConnectionTest::btnConnectionTestClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        QElapsedTimer timer;
        timer.start();
        d.SetStringForPrinting(GetRes("Строка для печати"));
        // Stops at the first failed print. The cut and the timing still follow.
        for (int i = 0; i < kPrintTestLines; ++i)
            if (d.PrintString() != 0)
                break;
        d.SetCutType(true);
        d.CutCheck();
        // The time covers setting the string, all the prints and the cut.
        edtPrintTestTime->setText(QString::number(timer.elapsed()));
    });
}
