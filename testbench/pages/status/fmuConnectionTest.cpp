#include "testbench/pages/status/fmuConnectionTest.h"

#include "common/LangUtils.h"
#include "common/NotifyThread.h"
#include "driver/wrapper/untDriver.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace {

constexpr int kDisplayIntervalMs = 300;
constexpr int kPrintTestLines = 100;
// StatusCommand values.
constexpr int kStatusShort = 1;
constexpr int kStatusLong = 2;

qint64 NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QLineEdit *ResultField(const char *Name, QWidget *Parent)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->setReadOnly(true);
    return edit;
}

QCheckBox *CheckBox(const char *Name, const char *Caption, QWidget *Parent)
{
    auto *box = new QCheckBox(GetRes(Caption), Parent);
    box->setObjectName(QString::fromLatin1(Name));
    return box;
}

QPushButton *Button(const char *Name, const char *Caption, QWidget *Parent)
{
    auto *button = new QPushButton(GetRes(Caption), Parent);
    button->setObjectName(QString::fromLatin1(Name));
    return button;
}

} // namespace

qint64 CommandsPerSecond(qint64 Repetitions, qint64 ElapsedMs)
{
    return ElapsedMs > 0 ? Repetitions * 1000 / ElapsedMs : 0;
}

qint64 MillisecondsPerCommand(qint64 ElapsedMs, qint64 Repetitions)
{
    return Repetitions > 0 ? ElapsedMs / Repetitions : 0;
}

double ErrorPercent(qint64 Errors, qint64 Repetitions)
{
    return Repetitions > 0 ? double(Errors) * 100.0 / double(Repetitions) : 0.0;
}

TfmConnectionTest::TfmConnectionTest(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Проверка связи"));

    chkFNConnection = CheckBox("chkFNConnection", N_("Связь с ФН"), this);
    chkShortRequest = CheckBox("chkShortRequest", N_("Использовать короткий запрос"), this);
    chkStopOnError = CheckBox("chkStopOnError", N_("Остановка при ошибке"), this);
    btnStart = Button("btnStart", N_("Начать"), this);
    btnStop = Button("btnStop", N_("Прервать"), this);
    btnStop->setEnabled(false);

    auto *loop = new QGroupBox(GetRes("Проверка связи"), this);
    auto *grid = new QGridLayout(loop);
    struct TField {
        QLineEdit *&Edit;
        const char *Name;
        const char *Label;
    };
    const TField fields[] = {
        {edtRepCount, "edtRepCount", N_("Количество повторов:")},
        {edtErrCount, "edtErrCount", N_("Количество ошибок:")},
        {edtSpeed, "edtSpeed", N_("Скорость, команд в секунду:")},
        {edtErrRate, "edtErrRate", N_("Процент ошибок:")},
        {edtTestTime, "edtTestTime", N_("Время теста, с:")},
        {edtCommandTime, "edtCommandTime", N_("Время команды, мс:")},
    };
    for (const TField &f : fields) {
        f.Edit = ResultField(f.Name, loop);
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(GetRes(f.Label), loop), row, 0);
        grid->addWidget(f.Edit, row, 1);
    }
    int row = grid->rowCount();
    grid->addWidget(chkFNConnection, row++, 0, 1, 2);
    grid->addWidget(chkShortRequest, row++, 0, 1, 2);
    grid->addWidget(chkStopOnError, row++, 0, 1, 2);
    auto *loopButtons = new QHBoxLayout;
    loopButtons->addWidget(btnStart);
    loopButtons->addWidget(btnStop);
    loopButtons->addStretch(1);
    grid->addLayout(loopButtons, row, 0, 1, 2);

    auto *print = new QGroupBox(GetRes("Тест соединения"), this);
    auto *printLayout = new QGridLayout(print);
    printLayout->addWidget(new QLabel(GetRes("Тест печатает 100 строк и выдает общее время печати."), print), 0, 0, 1, 2);
    edtPrintTestTime = ResultField("edtPrintTestTime", print);
    printLayout->addWidget(new QLabel(GetRes("Время теста, мс:"), print), 1, 0);
    printLayout->addWidget(edtPrintTestTime, 1, 1);
    btnConnectionTest = Button("btnConnectionTest", N_("Тест соединения"), print);
    printLayout->addWidget(btnConnectionTest, 2, 0);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(loop);
    layout->addWidget(print);
    layout->addStretch(1);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(kDisplayIntervalMs);
    connect(Timer, &QTimer::timeout, this, &TfmConnectionTest::UpdateDisplay);
    connect(btnStart, &QPushButton::clicked, this, &TfmConnectionTest::btnStartClick);
    connect(btnStop, &QPushButton::clicked, this, &TfmConnectionTest::btnStopClick);
    connect(btnConnectionTest, &QPushButton::clicked, this, &TfmConnectionTest::btnConnectionTestClick);
    // The loop reads the short-request choice on every pass: it gets the box's state this way.
    connect(chkShortRequest, &QCheckBox::toggled, this, [this](bool On) { FShortRequest = On; });
}

TfmConnectionTest::~TfmConnectionTest()
{
    FStopFlag = true;
    FThread.reset(); // joins the worker; its completion is dropped
}

void TfmConnectionTest::closeEvent(QCloseEvent *Event)
{
    FStopFlag = true;
    TPage::closeEvent(Event);
}

void TfmConnectionTest::btnStartClick()
{
    bool started = false;
    RunOperation([this, &started] {
        FRepCount = 0;
        FErrCount = 0;
        FLastResult = 0;
        FElapsed = 0;
        FSpeed = 0;
        FErrRate = 0.0;
        FStopFlag = false;
        FStopOnError = chkStopOnError->isChecked();
        FCheckFN = chkFNConnection->isChecked();
        FShortRequest = chkShortRequest->isChecked();

        FDriver = DriverRef();
        FDriver->SetCheckFMConnection(chkFNConnection->isChecked());
        FDriver->SetStatusCommand(chkShortRequest->isChecked() ? kStatusShort : kStatusLong);

        FStartTick = NowMs();
        FThread.reset();
        // The worker holds its own reference to the driver object for as long as it runs.
        FThread = TNotifyThread::CreateThread([this, driver = FDriver](TNotifyThread &) { Execute(*driver); }, this,
                                              [this] { Completed(); });
        FThread->Start();
        Timer->start();
        started = true;
    });
    if (!started)
        return;
    btnStop->setEnabled(true);
    btnStart->setEnabled(false);
    chkFNConnection->setEnabled(false);
    chkStopOnError->setEnabled(false);
}

void TfmConnectionTest::btnStopClick() { FStopFlag = true; }

void TfmConnectionTest::Execute(TDriver &d)
{
    while (!FStopFlag) {
        const qint64 repetitions = ++FRepCount;
        int result;
        if (FCheckFN)
            result = d.FNGetStatus();
        else if (FShortRequest)
            result = d.GetShortECRStatus();
        else
            result = d.GetDeviceMetrics();
        FLastResult = result;
        const qint64 errors = result != 0 ? ++FErrCount : FErrCount.load();
        const qint64 elapsed = NowMs() - FStartTick;
        FElapsed = elapsed;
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
    Timer->stop();
    UpdateDisplay();
    FThread.reset();
    std::shared_ptr<TDriver> driver = std::move(FDriver);
    RunGuarded([&driver] { driver->Disconnect(); });
    btnStop->setEnabled(false);
    btnStart->setEnabled(true);
    chkFNConnection->setEnabled(true);
    chkStopOnError->setEnabled(true);
}

void TfmConnectionTest::UpdateDisplay()
{
    const qint64 repetitions = FRepCount;
    const qint64 elapsed = FElapsed;
    edtRepCount->setText(QString::number(repetitions));
    edtErrCount->setText(QString::number(FErrCount.load()));
    edtSpeed->setText(QString::number(FSpeed.load()));
    edtErrRate->setText(QString::asprintf("%.2f", FErrRate.load()));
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
        for (int i = 0; i < kPrintTestLines; ++i)
            if (d.PrintString() != 0)
                break;
        d.SetCutType(true);
        d.CutCheck();
        edtPrintTestTime->setText(QString::number(timer.elapsed()));
    });
}
