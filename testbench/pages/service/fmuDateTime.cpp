/*
 * Builds the date and time page with a clock label refreshed every second. The field buttons write
 * Date or Time to the driver and call one method. The two current-value buttons only copy the
 * page's clock into the fields, and the last button sends the clock's date and time straight to
 * the register. Now() reads the injected clock when one is set, so tests control every reading.
 */
#include "testbench/pages/service/fmuDateTime.h"

#include "common/DateText.h"
#include "common/LangUtils.h"
#include "common/ui/untUtilControls.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QDateEdit>
#include <QLabel>
#include <QTimeEdit>
#include <QTimer>

namespace {

using F = TField<TfmDateTime>;
using B = TButton<TfmDateTime>;
using P = TProp;
using M = TMethod;

constexpr int kClockIntervalMs = 1000;

const F kFields[] = {
    F::Date(&TfmDateTime::dtpDate, "dtpDate", N_("Дата:")).Feeds(P::Date),
    F::Time(&TfmDateTime::dtpTime, "dtpTime", N_("Время:")).Feeds(P::Time),
};

const B kButtons[] = {
    B("btnCurrentDate", N_("Текущая дата")).Click(&TfmDateTime::CurrentDateClick),
    B("btnCurrentTime", N_("Текущее время")).Click(&TfmDateTime::CurrentTimeClick),
    B("btnSetDate", N_("Установить дату")).Writes({P::Date}).Calls(M::SetDate),
    B("btnConfirmDate", N_("Подтвердить дату")).Writes({P::Date}).Calls(M::ConfirmDate),
    B("btnSetTime", N_("Установить время")).Writes({P::Time}).Calls(M::SetTime),
    B("btnSetCurrentDateTime", N_("Установить текущие дату и время")).Click(&TfmDateTime::SetCurrentDateTimeClick),
};

// Midnight of the date is converted, so the value is a whole day count with no time part.
double DriverDate(const QDate &Date) { return DateTimeToDelphiDate(QDateTime(Date, QTime(0, 0))); }
// 1899-12-30 is day zero of the Delphi date scale, so only the fraction of a day remains: 06:00
// gives 0.25.
double DriverTime(const QTime &Time) { return DateTimeToDelphiDate(QDateTime(QDate(1899, 12, 30), Time)); }

} // namespace

TfmDateTime::TfmDateTime(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Дата и время"));
    lblClock = new QLabel(this);
    lblClock->setObjectName(QStringLiteral("lblClock"));
    SetPageLayout(this, Column({Group(N_("Текущие дата и время"), Row({lblClock, Stretch()})), FieldGrid(this, kFields),
                                ButtonGrid(this, kButtons, 2), Stretch()}));
    FClockTimer = new QTimer(this);
    FClockTimer->setInterval(kClockIntervalMs);
    connect(FClockTimer, &QTimer::timeout, this, &TfmDateTime::ShowClock);
    FClockTimer->start();
    // Called once directly so the label is filled before the first timer tick.
    ShowClock();
}

void TfmDateTime::ShowClock()
{
    const double now = DateTimeToDelphiDate(Now());
    lblClock->setText(DateToStr(now) + QStringLiteral("  ") + TimeToStr(now));
}

void TfmDateTime::CurrentDateClick() { dtpDate->setDate(Now().date()); }

void TfmDateTime::CurrentTimeClick() { dtpTime->setTime(Now().time()); }

void TfmDateTime::SendDate(const QDate &Date)
{
    TDriver &d = *Driver();
    d.SetDate(DriverDate(Date));
    Check(d.SetDate());
    // The Date property is set again, so ConfirmDate does not depend on what the property holds
    // after SetDate.
    d.SetDate(DriverDate(Date));
    Check(d.ConfirmDate());
}

// The date, then the time of this moment. When midnight passed between the two readings, the
// date of the time's reading goes out again first, so that the register's clock never ends a
// day behind.
void TfmDateTime::SetCurrentDateTimeClick()
{
    RunOperation([&] {
        QDate sent = Now().date();
        SendDate(sent);
        const QDateTime moment = Now();
        // Example: the first reading gives day D at 23:59:59.9, and the second gives D+1 at
        // 00:00:00.2. D+1 is then sent, followed by the time 00:00:00.
        if (moment.date() != sent) {
            sent = moment.date();
            SendDate(sent);
        }
        // The time comes from the same reading whose date was last sent, so date and time agree.
        Driver()->SetTime(DriverTime(moment.time()));
        Check(Driver()->SetTime());
    });
}
