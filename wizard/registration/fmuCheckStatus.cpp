/*
 * Implements the status-check page. CheckState reads the register's status, compares its clock
 * with the page clock, checks the shift and the OFD message queue, and enables Next only when the
 * shift is closed and no message waits. The close-shift and set-clock buttons talk to the register
 * inside a disconnect guard and then run CheckState again. The page clock lives in one
 * function-local static, which SetCheckStatusClock swaps. The three subclasses only disconnect and
 * move to the next page.
 */
#include "wizard/registration/fmuCheckStatus.h"

#include "common/DateText.h"
#include "driver/core/TZelmar.h"
#include "wizard/frame/WizardErrors.h"
#include "wizard/frame/WizardText.h"
#include "wizard/frame/untController.h"
#include "wizard/registration/RegPageUtils.h"
#include "wizard/registration/RegTexts.h"

#include <QGridLayout>
#include <cmath>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace wizard {

namespace {

constexpr int kModeShiftClosed = 4;
constexpr int kModeDocumentOpen = 8;

TClock &PageClock()
{
    // A single clock is shared by every check page. It stays empty until SetCheckStatusClock
    // installs one.
    static TClock clock;
    return clock;
}

QDateTime Now()
{
    // An empty std::function converts to false, so without an installed clock the system time is
    // used.
    return PageClock() ? PageClock()() : QDateTime::currentDateTime();
}

double ToTDateTime(const QDateTime &Moment)
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    // Converts a moment to days since 30 Dec 1899, with the time of day as the fraction. For
    // example, noon on 31 Dec 1899 is 129600000 ms, giving 1.5.
    return double(epoch.msecsTo(Moment)) / 86400000.0;
}

void SetColoredText(QLabel *Label, const QString &Text, const char *Color)
{
    Label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(Color)));
    SetLabelText(Label, Text);
}

} // namespace

TClock SetCheckStatusClock(TClock Clock)
{
    // The swap installs the new clock and returns the one it replaced, so a test can restore it.
    // Passing an empty TClock brings back the system time.
    std::swap(PageClock(), Clock);
    return Clock;
}

QString TimeDifferenceText(qint64 Seconds)
{
    // The sign is dropped, so a register ahead or behind by the same amount reads the same. For
    // example, 75 gives "1 мин. 15 сек." and -40 gives " 40 сек.".
    const qint64 s = Seconds < 0 ? -Seconds : Seconds;
    if (s == 0)
        return RegRes(N_("время совпадает"));
    if (s >= 60)
        return RegRes(N_("%1 мин. %2 сек.")).arg(QString::number(s / 60), QString::number(s % 60));
    return RegRes(N_(" %1 сек.")).arg(QString::number(s));
}

TfmCheckStatus::TfmCheckStatus(QWidget *Parent) : TParamPage(Parent)
{
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    QFont bold = lblStatus->font();
    bold.setBold(true);
    lblStatus->setFont(bold);
    // Room for three lines is reserved so the layout does not jump when the status text changes
    // length.
    lblStatus->setMinimumHeight(lblStatus->fontMetrics().lineSpacing() * 3);
    lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblPCTime = new QLabel(this);
    lblPCTime->setObjectName(QStringLiteral("lblPCTime"));
    lblKKTTime = new QLabel(this);
    lblKKTTime->setObjectName(QStringLiteral("lblKKTTime"));
    lblTimeDiff = new QLabel(this);
    lblTimeDiff->setObjectName(QStringLiteral("lblTimeDiff"));
    btnUpdate = new QPushButton(RegRes(N_("Обновить состояние")), this);
    btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
    btnCloseSession = new QPushButton(RegRes(N_("Закрыть смену")), this);
    btnCloseSession->setObjectName(QStringLiteral("btnCloseSession"));
    btnSyncTime = new QPushButton(RegRes(N_("Синхронизировать дату и время")), this);
    btnSyncTime->setObjectName(QStringLiteral("btnSyncTime"));
    btnSkip = new QPushButton(RegRes(N_("Пропустить проверку...")), this);
    btnSkip->setObjectName(QStringLiteral("btnSkip"));
    // Skip is shown only when the shift is closed but messages are still waiting; CheckState hides
    // it again at the start of each check.
    btnSkip->hide();

    auto *times = new QGridLayout;
    times->addWidget(new QLabel(RegRes(N_("Дата и время в ПК:")), this), 0, 0);
    times->addWidget(lblPCTime, 0, 1);
    times->addWidget(new QLabel(RegRes(N_("Дата и время в ККТ:")), this), 1, 0);
    times->addWidget(lblKKTTime, 1, 1);
    times->addWidget(new QLabel(RegRes(N_("Разница во времени:")), this), 2, 0);
    times->addWidget(lblTimeDiff, 2, 1);
    times->setColumnStretch(1, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btnUpdate, btnCloseSession, btnSyncTime, btnSkip}) {
        auto *row = new QHBoxLayout;
        row->addWidget(b);
        row->addStretch(1);
        buttons->addLayout(row);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus);
    layout->addSpacing(8);
    layout->addLayout(times);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->addStretch(1);

    connect(btnUpdate, &QPushButton::clicked, this, [this] { RunWizardStep([this] { CheckState(); }); });
    connect(btnCloseSession, &QPushButton::clicked, this, [this] { RunWizardStep([this] { btnCloseSessionClick(); }); });
    connect(btnSyncTime, &QPushButton::clicked, this, [this] { RunWizardStep([this] { btnSyncTimeClick(); }); });
    // Skip is connected directly, without RunWizardStep, because it does not talk to the register.
    connect(btnSkip, &QPushButton::clicked, this, [this] { btnSkipClick(); });
}

void TfmCheckStatus::Shown()
{
    CheckState();
}

void TfmCheckStatus::CheckState()
{
    TController &c = Controller();
    // "Далее >" waits for a check that found everything in order.
    c.EnableNext(false);
    btnSkip->hide();
    TZelmar &d = c.Driver();
    // A failed step ends the connection; a good one keeps it while messages wait.
    bool keepConnection = false;
    // This guard disconnects unless keep is true when it is destroyed. Any CheckResult that throws
    // before the last line leaves keep false, so a failed check always disconnects.
    struct TEnd {
        TZelmar &d;
        bool &keep;
        ~TEnd()
        {
            if (!keep)
                d.Disconnect();
        }
    } end{d, keepConnection};

    CheckResult(d, d.GetECRStatus());
    // The date part and the time-of-day fraction add up to one day-count value, the same kind that
    // ToTDateTime produces.
    const double kktTime = d.Date() + d.Time();
    const QDateTime pcNow = Now();
    const double pcTime = ToTDateTime(pcNow);
    lblPCTime->setText(DateTimeToStr(pcTime));
    lblKKTTime->setText(DateTimeToStr(kktTime));
    // The result is positive when the computer's clock is ahead. Only an exact match is green;
    // even one second of difference is shown in red.
    const qint64 seconds = TDateTimeToDateTime(kktTime).secsTo(TDateTimeToDateTime(pcTime));
    if (seconds == 0)
        SetColoredText(lblTimeDiff, TimeDifferenceText(0), "green");
    else
        SetColoredText(lblTimeDiff, TimeDifferenceText(seconds), "red");

    const int mode = d.ECRMode();
    const bool shiftClosed = mode == kModeShiftClosed;
    btnCloseSession->setEnabled(!shiftClosed);

    d.SetOFDExchangeSuspended(false);
    CheckResult(d, d.FNGetInfoExchangeStatus());
    const int messages = d.MessageCount();
    // "Обновить состояние" is enabled only while some messages remain to be sent.
    btnUpdate->setEnabled(messages != 0);
    // Next needs both a closed shift and an empty queue; every other case leaves Next disabled and
    // the status text explains why.
    c.EnableNext(shiftClosed && messages == 0);
    if (shiftClosed) {
        if (messages <= 0) {
            SetColoredText(lblStatus, RegRes(N_("Смена закрыта. Все сообщения отправлены в ОФД.\nНажмите \"Далее\" для продолжения")), "black");
        } else {
            SetColoredText(lblStatus,
                           RegRes(N_("Внимание! Есть неотправленные сообщения для ОФД (%1 шт.)\nПродолжение невозможно"))
                               .arg(QString::number(messages)),
                           "red");
            btnSkip->show();
        }
    } else {
        SetColoredText(lblStatus, RegRes(N_("Внимание! Смена не закрыта.\nПродолжение невозможно")), "red");
    }
    // While messages remain, the guard leaves the connection open. The subclasses' Next
    // disconnects it.
    keepConnection = messages != 0;
}

void TfmCheckStatus::btnCloseSessionClick()
{
    TZelmar &d = WizardDriver();
    {
        TDisconnectOnExit disconnect(d);
        CheckResult(d, d.GetECRStatus());
        // An open document is cancelled, and its printing awaited, before the report is printed.
        if (d.ECRMode() == kModeDocumentOpen) {
            CheckResult(d, d.SysAdminCancelCheck());
            CheckResult(d, d.WaitForPrinting());
        }
        CheckResult(d, d.PrintReportWithCleaning());
        CheckResult(d, d.WaitForPrinting());
    }
    // This runs after the braces, so the guard has disconnected before the fresh check starts its
    // own exchange.
    CheckState();
}

void TfmCheckStatus::btnSyncTimeClick()
{
    TZelmar &d = WizardDriver();
    {
        TDisconnectOnExit disconnect(d);
        // Date and time from one reading of the clock, so that midnight cannot fall between them.
        const double now = ToTDateTime(Now());
        // The date is the whole-day part; the rest is the time of day. For example, 45000.75 gives
        // date 45000 and time 0.75, which is 18:00.
        const double date = std::floor(now);
        d.SetDate(date);
        d.SetTime(now - date);
        // The date is written and confirmed before the time is written.
        CheckResult(d, d.SetDate());
        CheckResult(d, d.ConfirmDate());
        CheckResult(d, d.SetTime());
    }
    CheckState();
}

void TfmCheckStatus::btnSkipClick()
{
    TController &c = Controller();
    // Next is enabled before Controller().Next() is called, which overrides the check's verdict.
    c.EnableNext(true);
    c.Next();
}

void TFmCheckStatusBeforeRegistration::Next()
{
    // The check may have left the connection open while messages waited, so it is closed before
    // leaving the page.
    WizardDriver().Disconnect();
    SetNextPageFromGraph();
}

void TFmCheckStatusBeforeReRegistration::Next()
{
    WizardDriver().Disconnect();
    SetNextPageFromGraph();
}

void TFmCheckStatusBeforeCloseFN::Next()
{
    WizardDriver().Disconnect();
    SetNextPageFromGraph();
}

} // namespace wizard
