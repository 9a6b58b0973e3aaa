/*
 * Runs three printing tests from one page. The lock test binds the hooks of RunLockPrintTest to
 * the driver, a timer, a page loop and the stop flag FLockStop, and disconnects the driver however
 * the test ends. The speed test prints numbered lines and shows lines per second. The font test
 * prints a title and a digit sample in every font the register reports. The stop buttons only
 * raise the flags that the running loops read.
 */
#include "testbench/pages/printing/fmuPrintTest.h"

#include "common/NumberText.h"
#include "common/ReportLines.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/printing/untLockPrintTest.h"
#include "testbench/shell/untPageLoop.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

using T = TfmPrintTest;
using F = TField<T>;
using B = TButton<T>;

// Eleven copies of ten digits give the 110 characters that FontSampleWidth never exceeds, so
// pattern.left(width) always has enough.
constexpr int kPatternRepeats = 11;

const F kLockFields[] = {
    F::Output(&T::edtRepeatCount, "edtRepeatCount", N_("Количество повторов:")),
    F::Output(&T::edtErrorCount, "edtErrorCount", N_("Количество ошибок:")),
    F::Output(&T::edtCommandsPerSecond, "edtCommandsPerSecond", N_("Скорость, команд/c:")),
    F::Output(&T::edtErrorPercent, "edtErrorPercent", N_("Процент ошибок:")),
    F::Output(&T::edtTestSeconds, "edtTestSeconds", N_("Время теста, секунд:")),
    F::Output(&T::edtCommandTime, "edtCommandTime", N_("Время команды, мс.:")),
    F::Check(&T::chkStopOnError, "chkStopOnError", N_("Остановка при ошибке")),
};
const B kLockButtons[] = {
    B("btnStart", N_("Начать")).Into(&T::btnStart).Click(&T::btnStartClick),
    B("btnStop", N_("Прервать")).Into(&T::btnStop).Click(&T::btnStopClick),
};

const F kSpeedFields[] = {
    F::Int(&T::edtSpeedLineCount, "edtSpeedLineCount", N_("Количество строк:"), "1").Range(0, INT32_MAX),
    F::Output(&T::edtPrintSpeed, "edtPrintSpeed", N_("Скорость печати, строк/сек:")),
};
const B kSpeedButtons[] = {
    B("btnSpeedTest", N_("Тест скорости печати")).Click(&T::btnSpeedTestClick),
    B("btnSpeedStop", N_("Прервать")).Into(&T::btnSpeedStop).Click(&T::btnSpeedStopClick),
};

const B kFontButtons[] = {
    B("btnFontTest", N_("Тест печати шрифтов")).Click(&T::btnFontTestClick),
};

} // namespace

TfmPrintTest::TfmPrintTest(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Тесты"));
    SetPageLayout(this, Column({Group(N_("Печать с блокировкой"), Row({{FieldGrid(this, kLockFields), 1}, ButtonColumn(this, kLockButtons)}),
                                      "gbLockTest"),
                                Group(N_("Скорость печати"), Row({{FieldGrid(this, kSpeedFields), 1}, ButtonColumn(this, kSpeedButtons)}),
                                      "gbSpeedTest"),
                                Group(N_("Тест печати шрифтов"), ButtonRow(this, kFontButtons), "gbFontTest"), Stretch()}));
    for (QLineEdit *value : {edtRepeatCount, edtErrorCount, edtCommandsPerSecond, edtErrorPercent, edtTestSeconds, edtCommandTime})
        value->setText(QStringLiteral("0"));
    // Both stop buttons start disabled; each click handler enables its own while its loop runs.
    HoldDisabled(btnStop, true);
    HoldDisabled(btnSpeedStop, true);
}

// A running loop ends after its current pass.
TfmPrintTest::~TfmPrintTest()
{
    FLockStop.Stopped = true;
    FSpeedStop.Stopped = true;
}

// Only "Начать" goes off while the test runs; the page's other buttons stay usable.
void TfmPrintTest::btnStartClick()
{
    FLockStop.Stopped = false;
    HoldDisabled(btnStart, true);
    HoldDisabled(btnStop, false);
    // Events are processed during the test, so the page may be destroyed before the handler
    // returns; the guard tells the end of the handler whether its widgets still exist.
    QPointer<TfmPrintTest> self(this);
    QElapsedTimer timer;
    timer.start();
    try {
        TPageLoop loop(this, [this] { FLockStop.Stopped = true; });
        TDriver &d = *Driver();
        TLockTestHooks hooks;
        // A LockHook set by a test replaces the real LockPort call.
        hooks.Lock = LockHook ? LockHook : std::function<int()>([&d] { return d.LockPort(); });
        hooks.Unlock = [&d] { d.UnlockPort(); };
        hooks.Wait = [&loop](int ms) { loop.Wait(ms); };
        hooks.ElapsedMs = [&timer] { return timer.elapsed(); };
        hooks.Stopped = [this] { return FLockStop.Stopped; };
        // RunLockPrintTest calls Show only after Repeats has been counted and only with a non-zero
        // ElapsedMs, so every division here has a non-zero divisor. E.g. 20 repeats and 3 errors
        // in 5000 ms show 4 commands/s, 15 percent, 5 s and 250 ms per command.
        hooks.Show = [this, &loop](const TLockTestStats &s) {
            edtRepeatCount->setText(QString::number(s.Repeats));
            edtErrorCount->setText(QString::number(s.Errors));
            edtCommandsPerSecond->setText(QString::number(qint64(s.Repeats) * 1000 / s.ElapsedMs));
            edtErrorPercent->setText(FloatToStrF(double(s.Errors) * 100.0 / s.Repeats, 2));
            edtTestSeconds->setText(QString::number(s.ElapsedMs / 1000));
            edtCommandTime->setText(QString::number(s.ElapsedMs / s.Repeats));
            loop.ProcessEvents();
        };
        // The process id goes into every printed line, so the passes of several bench instances
        // can be told apart on paper.
        RunLockPrintTest(d, hooks, chkStopOnError->isChecked(), QCoreApplication::applicationPid());
    } catch (const TPageGone &) {
    } catch (...) {
    }
    // However the test ended, including by an error swallowed above, the driver is disconnected if
    // it still exists.
    if (DriverExists())
        Driver()->Disconnect();
    // Once the page is gone its buttons are gone too, so nothing is re-enabled.
    if (!self)
        return;
    HoldDisabled(btnStop, true);
    HoldDisabled(btnStart, false);
}

void TfmPrintTest::btnSpeedTestClick()
{
    FSpeedStop.Stopped = false;
    RunPageLoop(
        this, [this] { FSpeedStop.Stopped = true; },
        [this](TPageLoop &Loop) {
            HoldDisabled(btnSpeedStop, false);
            edtPrintSpeed->clear();
            Loop.ProcessEvents();
            // Text that does not parse, such as an empty field, gives 0, and then no line is
            // printed.
            const qint64 count = FieldValue(edtSpeedLineCount).toLongLong();
            QElapsedTimer timer;
            timer.start();
            TDriver &d = *Driver();
            d.SetFontType(1);
            d.SetUseReceiptRibbon(true);
            d.SetUseJournalRibbon(false);
            double speed = 0;
            for (qint64 i = 1; i <= count && !FSpeedStop.Stopped; ++i) {
                d.SetStringForPrinting(FormatArgs(QStringLiteral("%s %d"), {GetRes("Строка "), QString::number(i)}));
                Check(d.PrintString());
                const qint64 elapsed = timer.elapsed();
                if (elapsed > 0)
                    speed = double(i) * 1000.0 / double(elapsed);
                edtPrintSpeed->setText(FloatToStrF(speed, 3));
                Loop.ProcessEvents();
            }
        },
        [this] { HoldDisabled(btnSpeedStop, true); });
}

void TfmPrintTest::btnFontTestClick()
{
    RunOperation([] {
        TDriver &d = *Driver();
        d.SetUseReceiptRibbon(true);
        d.SetUseJournalRibbon(false);
        d.SetFontType(1);
        Check(d.GetFontMetrics());
        const QString pattern = QStringLiteral("0123456789").repeated(kPatternRepeats);
        // The font count is read only after the metrics for font 1 have been fetched.
        const int fonts = d.FontCount();
        for (int font = 1; font <= fonts; ++font) {
            d.SetFontType(font);
            Check(d.GetFontMetrics());
            // E.g. a print width of 576 dots and 12-dot characters give a 48-digit sample.
            const int width = FontSampleWidth(d.PrintWidth(), d.CharWidth());
            d.SetStringForPrinting(FormatArgs(QStringLiteral("%s %d"), {GetRes("Шрифт"), QString::number(font)}));
            Check(d.PrintStringWithFont());
            d.SetStringForPrinting(pattern.left(width));
            Check(d.PrintStringWithFont());
        }
    });
}
