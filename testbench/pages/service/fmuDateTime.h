#pragma once
// Page "Дата и время" of the group "Сервис": sets the register's date and time, from the fields
// or from the computer's clock, which the page shows once a second.

#include "testbench/shell/untPages.h"

#include <QDateTime>
#include <functional>

class QDateEdit;
class QLabel;
class QTimeEdit;
class QTimer;

class TfmDateTime : public TPage {
    Q_OBJECT
public:
    explicit TfmDateTime(QWidget *Parent = nullptr);

    // The computer's clock as the page reads it; tests put a clock of their own in.
    using TClock = std::function<QDateTime()>;
    void SetClock(TClock Clock) { FClock = std::move(Clock); }

    void CurrentDateClick();
    void CurrentTimeClick();
    void SetCurrentDateTimeClick();
    // The clock label shows the computer's date and time.
    void ShowClock();

    QDateEdit *dtpDate = nullptr;
    QTimeEdit *dtpTime = nullptr;
    QLabel *lblClock = nullptr;

private:
    QDateTime Now() const { return FClock ? FClock() : QDateTime::currentDateTime(); }
    // SetDate and ConfirmDate of one date, each checked.
    void SendDate(const QDate &Date);

    TClock FClock;
    QTimer *FClockTimer = nullptr;
};
